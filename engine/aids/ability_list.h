// The abilities: tools the player does not carry in the inventory bar but
// picks from the GUI's abilities panel and uses on the scene like an item on
// the pointer. The abilities file lists them by name (also the name of the
// ability's object in the panel and the string id of its tooltip); each
// starts unavailable until a script gives it with "AddToInventory", which
// then enables its panel object. Availability is not saved (scripts give
// abilities again from the game's flags) but a game reset takes it back, so
// that another player does not start with the last one's tools.
#pragma once

#include <string>
#include <vector>

class cGraphics;
class cObject;

class cAbilityList {
public:
    struct stEntry {
        std::string name;
        bool available = false;
    };

    // Appends the "item" entries of the file's "root/abilities"; a name the
    // string table lacks is still listed, with a debug line.
    void Load(const std::string& fileName);
    bool Contains(const std::string& name) const;
    // Contains the graphic's name (an empty one for no graphic).
    bool ContainsObject(const cGraphics* graphics) const;
    // Enables and disables the panel's ability objects to match the list,
    // firing "OnEnabled" or "OnDisabled" where that changes.
    void Apply(cObject* panel) const;
    // The first entry of the name becomes available, then Apply.
    void EnableByName(const std::string& name, cObject* panel);
    // Every entry unavailable again, then Apply.
    void Reset(cObject* panel);

    const std::vector<stEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<stEntry> m_entries;
};

// The abilities file into the list.
void LoadAbilities(cAbilityList& list, const std::string& fileName);

// With own set, the object's first graphic; otherwise the first graphic of
// the GUI root's descendant of the object's name. Null when there is none.
cGraphics* GetFirstGraphicsInGui(cObject* object, bool own);
