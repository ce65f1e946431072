// The hidden-object scenes' tests: a screen test whose game file has a
// "root/hog" element, an inventory with the item "gaff", and an interface with
// the inventory bar, the GUI "panel", a list panel "ho_list" of three text
// slots and the counter "ho_objects_cnt". The scene is entered from the play
// screen, so the history holds a screen as in a game.
#pragma once

#include <string>

#include "engine/states/screen_fixture.h"
#include "game/game_state_table.h"
#include "hog/hog_state.h"
#include "scene/object.h"

namespace hoe_test {

class HogTest : public ScreenTest {
protected:
    // hog: the attributes and children of "root/hog"; settings: further
    // elements of the game file.
    explicit HogTest(const std::string& hog, const std::string& settings = std::string());

    // A pickable object with a 20 x 10 picture whose click picks it.
    static std::string Pickable(const std::string& name, const std::string& group = std::string(),
                                const std::string& attributes = std::string());
    // The tool "gaff" (listed), its cursor object and the "shelf" it is used
    // on (the shelf's click takes the item: a consuming use).
    static std::string GaffAndShelf();

    // Enters the scene "id" (game state "hog") holding the objects, coming
    // from the hall.
    void EnterScene(const std::string& id, const std::string& objects);
    // Clicks the object: its click handlers run.
    void Click(const std::string& name);
    // Frames of the longest step the application takes (0.04 s).
    void Frames(float seconds, float step = 0.04f);

    cObject* Obj(const std::string& name) const;
    cObject* Gui(const std::string& name) const;
    // The slot's text as shown ("" while the slot is hidden).
    std::string SlotText(size_t index) const;
    int Var(const char* name) const { return controller->GetVar(name); }
    // The awards raised since the last call, in order.
    std::vector<std::string> TakeAwards();

    cHogState* state = nullptr;
};

}  // namespace hoe_test
