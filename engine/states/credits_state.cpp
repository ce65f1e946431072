/*
 * Builds the content of the credits screen out of an XML description and runs its frame.
 * LoadDescription fills one process-wide record with templates, names and gaps; it has to run
 * before the screen is entered, or there are no blocks to build. OnEnter goes to BuildContent,
 * which turns the record into a tree of block, section and member objects and hands it to
 * LayoutContent. Names tie the two passes together: the builders append "_object" to an item's
 * name, and the layout looks up that same string.
 */
#include "states/credits_state.h"

#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "pg50/xml.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/play_state.h"

namespace {

// One record for the process, made on the first call and shared by the static loaders, the
// builders below and the layout.
cCreditsState::stDescription& Description() {
    static cCreditsState::stDescription description;
    return description;
}

int32_t IntAttribute(const PG50::TiXmlElement* element, const char* name, int32_t def) {
    int value = def;
    XmlGetInt(element, name, value);
    return value;
}

// The "value" of a settings child, kept only when both exist.
void ReadIndent(const PG50::TiXmlNode* settings, const char* name, uint32_t& indent) {
    // A negative gap becomes 0 before the cast: -5 turned straight into uint32_t would be
    // 4294967291. Without the element the gap keeps the 0 that ClearDescription gave it.
    const PG50::TiXmlNode* element = XmlFindNode(settings, name);
    int value = 0;
    if (element && XmlGetInt(element, "value", value)) indent = value < 0 ? 0u : uint32_t(value);
}

void ReadSource(const PG50::TiXmlNode* settings, const char* name, std::string& source) {
    if (const PG50::TiXmlNode* element = XmlFindNode(settings, name)) XmlGetString(element, "source", source);
}

void Disable(cObject* object) {
    object->SetEnabled(false, false);
}

// A new graphic read from a template element; null when there is none.
cGraphics* GraphicFromTemplate(const std::vector<const PG50::TiXmlElement*>& templates, int32_t index,
                               const std::string& owner, const char* kind) {
    // The sign is tested before the cast to size_t, where -1 would become a huge index. With three
    // templates the valid indexes are 0 to 2; index 3 is reported and gives null, which the
    // callers accept.
    if (index < 0 || size_t(index) >= templates.size()) {
        PG50::pfWriteDbg("Credits: %s has no %s template %d; it is left without that graphic", owner.c_str(), kind,
                         int(index));
        return nullptr;
    }
    auto* graphic = new cGraphics();
    graphic->LoadFromXml(templates[size_t(index)]);
    return graphic;
}

void AddLoaded(cObject* object, cGraphics* graphic, bool first) {
    if (!graphic) return;
    graphic->Load();
    graphic->SetEnabled(false);
    object->AddGraphics(graphic, !first);
}

// A text object: the name through the string table in a text template.
cObject* CreateCreditsTextObject(const std::string& name, int32_t templateId) {
    // Without a template the object is still made and named, only with no graphic, so the layout
    // finds it like the others.
    auto* object = new cObject();
    object->SetName(name + "_object");
    if (cGraphics* text = GraphicFromTemplate(Description().textTemplates, templateId, name, "text")) {
        text->SetText(PG50::str(name), true, true);
        text->SetPosition(PG50::TVec2(0.0f, 0.0f));
        AddLoaded(object, text, false);
    }
    Disable(object);
    return object;
}

void AddBackPlate(cObject* object, const std::string& source) {
    // No plate named: nothing to put behind the text.
    if (source.empty()) return;
    auto* plate = new cGraphics();
    plate->SetSource(source);
    AddLoaded(object, plate, true);
}

// All graphics of an item share one centre, so a plate sits behind its text.
void CentreGraphics(cObject* object) {
    // Resources are loaded and the bounds renewed before measuring. With bounds of 200 by 40, a
    // text of 100 by 20 gets the pivot (50, 10) and each graphic the position (100, 20), so their
    // middles meet there.
    object->LoadResources();
    object->InvalidateBounds();
    const PG50::TRect bounds = object->GetBoundingRect(true);
    const float w = float(bounds.Width()), h = float(bounds.Height());
    for (cGraphics* graphic : object->GetGraphics()) {
        graphic->SetPivot(PG50::TVec2(float(graphic->GetWidth()) * 0.5f, float(graphic->GetHeight()) * 0.5f));
        graphic->SetPosition(PG50::TVec2(w * 0.5f, h * 0.5f));
        graphic->InvalidateMatrix();
        graphic->SetEnabled(false);
    }
    object->InvalidateBounds();
}

cObject* CreateCreditsBlockObject(const cCreditsState::stBlock& block) {
    auto* object = new cObject();
    object->SetName(block.name + "_object");
    Disable(object);
    object->LoadResources();
    return object;
}

cObject* CreateCreditsSectionObject(const cCreditsState::stSection& section) {
    cObject* object;
    if (section.nonText) {
        object = new cObject();
        object->SetName(section.name + "_object");
    } else {
        object = CreateCreditsTextObject(section.name, section.templateId);
        AddBackPlate(object, Description().sectionBackPlate);
    }
    CentreGraphics(object);
    return object;
}

// Picture ids in the description count from 1 and the template list from 0, so graphics_id 3 takes
// pictureTemplates[2]. Zero or less means a text member, which uses templateId instead; only that
// kind gets the member plate.
cObject* CreateCreditsMemberObject(const cCreditsState::stMember& member) {
    cObject* object;
    if (member.graphicsId >= 1) {
        object = new cObject();
        object->SetName(member.name + "_object");
        AddLoaded(object, GraphicFromTemplate(Description().pictureTemplates, member.graphicsId - 1, member.name,
                                              "picture"),
                  true);
    } else {
        object = CreateCreditsTextObject(member.name, member.templateId);
        AddBackPlate(object, Description().memberBackPlate);
    }
    CentreGraphics(object);
    return object;
}

float Width(cObject* object) {
    return float(object->GetBoundingRect(true).Width());
}

// The bottom of the previous item, in the parent's coordinates, after its
// bounds are made again.
float Below(cObject* previous, uint32_t indent) {
    // An item 30 high at y 100 with a gap of 10 puts the next one at 140. This counts on y being
    // the item's top edge, which LayoutContent ensures by giving each pivot a y of 0.
    previous->InvalidateBounds();
    return float(previous->GetBoundingRect(true).Height()) + previous->GetPosition().y + float(indent);
}

}  // namespace

// --- The description ---

void cCreditsState::ClearDescription() {
    // The template lists go before the document, as their pointers lead into it and must not
    // outlive it.
    stDescription& d = Description();
    d.textTemplates.clear();
    d.pictureTemplates.clear();
    d.blocks.clear();
    d.document.reset();
    d.memberIndent = d.sectionIndent = d.blockIndent = d.firstMemberIndent = 0;
    d.memberBackPlate.clear();
    d.sectionBackPlate.clear();
}

const cCreditsState::stDescription& cCreditsState::GetDescription() {
    return Description();
}

void cCreditsState::LoadDescription(const std::string& path) {
    // A second description replaces the first: the templates point into the
    // document being replaced.
    ClearDescription();
    auto document = std::make_unique<cXmlDocument>(path);
    if (!document->IsLoaded()) {
        PG50::pfWriteDbg("Credits: the description %s cannot be read", path.c_str());
        return;
    }
    stDescription& d = Description();
    const PG50::TiXmlElement* root = document->GetDocument()->RootElement();
    const PG50::TiXmlNode* settings = root ? XmlFindNode(root, "settings") : nullptr;
    if (settings) {
        // The position among elements of the same tag is the template id: the first graphics_text
        // is text template 0, and a graphics element between two of them does not shift the count.
        for (const PG50::TiXmlElement* e = settings->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (e->ValueStr() == "graphics_text") d.textTemplates.push_back(e);
            if (e->ValueStr() == "graphics") d.pictureTemplates.push_back(e);
        }
    }
    for (const PG50::TiXmlElement* b = root ? root->FirstChildElement("block") : nullptr; b;
         b = b->NextSiblingElement("block")) {
        stBlock& block = d.blocks.emplace_back();
        XmlGetString(b, "name", block.name);
        for (const PG50::TiXmlElement* s = b->FirstChildElement("section"); s; s = s->NextSiblingElement("section")) {
            stSection& section = block.sections.emplace_back();
            XmlGetString(s, "name", section.name);
            XmlGetBool(s, section.nonText, "non_text");
            section.templateId = IntAttribute(s, "template_id", 0);
            for (const PG50::TiXmlElement* m = s->FirstChildElement("member"); m;
                 m = m->NextSiblingElement("member")) {
                stMember& member = section.members.emplace_back();
                XmlGetString(m, "name", member.name);
                member.graphicsId = IntAttribute(m, "graphics_id", 0);
                member.templateId = IntAttribute(m, "template_id", 0);
            }
        }
    }
    if (settings) {
        ReadIndent(settings, "block_indent", d.blockIndent);
        ReadIndent(settings, "section_indent", d.sectionIndent);
        ReadIndent(settings, "member_indent", d.memberIndent);
        ReadIndent(settings, "first_member_indent", d.firstMemberIndent);
        ReadSource(settings, "back_section", d.sectionBackPlate);
        ReadSource(settings, "back_member", d.memberBackPlate);
    }
    // Moving the unique_ptr leaves the document itself in place, so the element pointers collected
    // above stay valid. It has to be stored, or they would dangle when this function returns.
    d.document = std::move(document);
}

// --- The state ---

cCreditsState::cCreditsState() {
    RegisterBoundCallback("MouseClick", &cCreditsState::MouseClick);
}

cCreditsState::~cCreditsState() {
    // The shared description goes with the screen, so a later one has nothing to build until
    // LoadDescription runs again.
    ClearDescription();
}

bool cCreditsState::MouseClick(int, cObject*) {
    return true;
}

void cCreditsState::OnEnter() {
    BuildContent();
}

void cCreditsState::Draw() {
    if (!m_controller) return;
    DrawCurrentLocation(m_controller);
    m_controller->DrawLocationTransition();
}

void cCreditsState::Update(float dt) {
    if (!m_controller) return;
    m_controller->UpdateLocation(dt);
    m_controller->Update(dt);
}

void cCreditsState::BuildContent() {
    if (m_entered || m_active) return;
    cGameState::OnEnter();
    cObject* root = m_controller ? m_controller->GetCurrentLocationRoot() : nullptr;
    cObject* content = root ? root->ResolveObject("credits_content") : nullptr;
    if (!content) {
        PG50::pfWriteDbg("Credits: the location has no \"credits_content\"; nothing is built");
        return;
    }
    // Children already there mean filled content: it is neither added to again nor laid out anew.
    if (!content->GetChildren().empty()) return;
    // The tree grows from the inside out: a section gets its members before it joins its block.
    // Each parent's bounds are dropped once its children are in, so the widths LayoutContent reads
    // count them.
    for (const stBlock& block : Description().blocks) {
        cObject* blockObject = CreateCreditsBlockObject(block);
        for (const stSection& section : block.sections) {
            cObject* sectionObject = CreateCreditsSectionObject(section);
            for (const stMember& member : section.members) sectionObject->AddChild(CreateCreditsMemberObject(member));
            sectionObject->InvalidateBounds();
            blockObject->AddChild(sectionObject);
        }
        blockObject->InvalidateBounds();
        content->AddChild(blockObject);
    }
    content->InvalidateBounds();
    LayoutContent(content);
}

// Places members, then their section, then its block. The order matters because Below takes the
// height of the previous section or block, which is right only once everything inside has its
// place. Items whose object is not found are skipped.
void cCreditsState::LayoutContent(cObject* content) {
    const stDescription& d = Description();
    const float contentWidth = Width(content);
    cObject* previousBlock = nullptr;
    for (const stBlock& block : d.blocks) {
        cObject* blockObject = content->ResolveObject(block.name + "_object");
        if (!blockObject) continue;
        const float blockWidth = Width(blockObject);
        cObject* previousSection = nullptr;
        for (const stSection& section : block.sections) {
            cObject* sectionObject = blockObject->ResolveObject(section.name + "_object");
            if (!sectionObject) continue;
            const float sectionWidth = Width(sectionObject);
            cObject* previousMember = nullptr;
            for (const stMember& member : section.members) {
                cObject* memberObject = sectionObject->ResolveObject(member.name + "_object");
                if (!memberObject) continue;
                // With a first_member_indent of 12, a member_indent of 5 and texts 20 high, the
                // members land at 12, then 12 + 20 + 5 = 37. A picture that comes first starts at
                // 0, without that indent.
                const float y = previousMember ? Below(previousMember, d.memberIndent)
                                               : (member.graphicsId >= 1 ? 0.0f : float(d.firstMemberIndent));
                // Half the own width as pivot on half the parent's width as position centres the
                // item: 120 wide in a section of 300, it spans 90 to 210.
                memberObject->SetPivot(PG50::TVec2(Width(memberObject) * 0.5f, 0.0f));
                memberObject->SetPosition(PG50::TVec2(sectionWidth * 0.5f, y));
                memberObject->InvalidateTransform();
                previousMember = memberObject;
            }
            const float y = previousSection ? Below(previousSection, d.sectionIndent) : 0.0f;
            sectionObject->SetPivot(PG50::TVec2(sectionWidth * 0.5f, 0.0f));
            sectionObject->SetPosition(PG50::TVec2(blockWidth * 0.5f, y));
            sectionObject->InvalidateTransform();
            previousSection = sectionObject;
        }
        const float y = previousBlock ? Below(previousBlock, d.blockIndent) : 0.0f;
        blockObject->SetPivot(PG50::TVec2(blockWidth * 0.5f, 0.0f));
        blockObject->SetPosition(PG50::TVec2(contentWidth * 0.5f, y));
        blockObject->InvalidateTransform();
        previousBlock = blockObject;
    }
}

cGameState* NewCreditsState() {
    return new cCreditsState();
}
