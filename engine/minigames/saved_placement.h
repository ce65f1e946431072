// A board restored from a save: the saved entries (a place's name, the name
// of what stands there, in the save's order) matched against the board's
// places. The first entry naming a place counts; the others, and entries for
// places the board does not have, are each said in a note.
#pragma once

#include <fmt/printf.h>

#include <string>
#include <utility>
#include <vector>

#include "scene/object.h"

using SavedPlacement = std::vector<std::pair<std::string, std::string>>;

struct stSavedPlacementMatch {
    // Per place, the name saved for it (null: none).
    std::vector<const std::string*> names;
    // The entries no place took.
    std::vector<std::string> notes;
};

inline stSavedPlacementMatch MatchSavedPlacement(const std::string& game, const SavedPlacement& saved,
                                                 const std::vector<const cObject*>& places) {
    stSavedPlacementMatch match;
    match.names.assign(places.size(), nullptr);
    std::vector<bool> used(saved.size(), false);
    for (size_t i = 0; i < places.size(); ++i) {
        if (!places[i]) continue;
        for (size_t e = 0; e < saved.size(); ++e) {
            if (saved[e].first != places[i]->GetName()) continue;
            used[e] = true;
            match.names[i] = &saved[e].second;
            break;
        }
    }
    for (size_t e = 0; e < saved.size(); ++e) {
        if (used[e]) continue;
        const std::string& name = saved[e].first;
        bool known = false;
        for (const cObject* place : places) known = known || (place && place->GetName() == name);
        match.notes.push_back(
            known ? fmt::sprintf("%s: the saved board names place %s twice; the first entry is kept", game, name)
                  : fmt::sprintf("%s: the saved board names the unknown place %s", game, name));
    }
    return match;
}
