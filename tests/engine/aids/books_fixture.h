// The player's books in a configured game: an interface with a diary root
// holding a plain diary ("book"), a diary with narratives ("story"), a
// bestiary ("beasts"), a bestiary without pages ("bare"), the strategy guide
// panel and the abilities panel, read by a real controller from a game file
// that lists the diaries and names the guide and abilities files. Objects
// count what they receive in variables named "<object>_<signal>".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/game/frame_fixture.h"
#include "script/event.h"

class cObject;
class cProfileStore;
class cSaveArchive;

namespace hoe_test {

class BooksTest : public FrameTest {
protected:
    BooksTest();
    ~BooksTest() override;

    // Configures a new controller from the game file and enters a room.
    void Configure();
    // Runs a named callback of the play screen with the target.
    void Call(const char* name, cObject* target) { play->CallStaticCallback(name, 43, target, ""); }
    // Runs the actions as a handler of the GUI root.
    void Run(const std::string& actions);
    cObject* Gui(const std::string& name) { return controller->FindGuiObject(name); }
    bool Shown(const std::string& name);
    // The page counter's text.
    std::string Counter(const std::string& diary);
    int32_t Var(const std::string& name) { return controller->GetVar(name); }
    cProfileStore& Store();
    // Stores the record under the name, as a saved game holds it.
    void StoreRecord(const std::string& name, cSaveArchive& record);

    std::vector<std::shared_ptr<cEvent>> handlers;
};

}  // namespace hoe_test
