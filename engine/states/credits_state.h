// cCreditsState: the credits screen. Its location holds an object
// "credits_content" that the first entry fills from the credits description
// (the game file's "credits_content"): blocks holding sections holding
// members, each a line of text (a string-table id through a text template,
// with an optional back plate) or a picture, centred and stacked top to
// bottom with the description's gaps. Whatever moves the content (a scroll,
// a fade) is the location's own scripting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/credits_screen.h"
#include "game/game_state.h"

#include "pg50/xml.h"

class cObject;
class cXmlDocument;

class cCreditsState : public cGameState, public cCreditsScreen {
public:
    struct stMember {
        std::string name;
        int32_t graphicsId = 0;  // n >= 1: picture template n - 1; 0: text
        int32_t templateId = 0;  // text template of a text member
    };
    struct stSection {
        std::string name;
        bool nonText = false;
        int32_t templateId = 0;
        std::vector<stMember> members;
    };
    struct stBlock {
        std::string name;
        std::vector<stSection> sections;
    };
    // Read once per run; the templates point into the document.
    struct stDescription {
        std::unique_ptr<cXmlDocument> document;
        std::vector<const PG50::TiXmlElement*> textTemplates;
        std::vector<const PG50::TiXmlElement*> pictureTemplates;
        uint32_t memberIndent = 0;
        uint32_t sectionIndent = 0;
        uint32_t blockIndent = 0;
        uint32_t firstMemberIndent = 0;
        std::string memberBackPlate;
        std::string sectionBackPlate;
        std::vector<stBlock> blocks;
    };

    // Registers "MouseClick" (does nothing).
    cCreditsState();
    ~cCreditsState() override;

    // Reads the description file. A second call replaces the first whole; a
    // file that cannot be read leaves an empty description.
    static void LoadDescription(const std::string& path);
    static const stDescription& GetDescription();
    static void ClearDescription();
    void ReadDescription(const std::string& path) override { LoadDescription(path); }

    int GetId() const override { return GAME_STATE_CREDITS; }
    const char* GetName() const override { return "credits"; }
    // BuildContent.
    void OnEnter() override;
    void OnLeave() override { m_active = false; }
    void Draw() override;
    // The location and the controller's frame, paused or not.
    void Update(float dt) override;
    bool CanSave() const override { return false; }

    // Fills "credits_content" of the current location once and lays it out.
    void BuildContent();
    // Stacks the built objects in one centred column.
    void LayoutContent(cObject* content);

private:
    bool MouseClick(int eventKind, cObject* target);
};
