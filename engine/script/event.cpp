#include "script/event.h"

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "script/script_host.h"

using PG50::TiXmlElement;

namespace {

// Handlers running inside one another (a message sent, an event fired or an
// object shown from a handler). A handler that triggers itself, directly or
// through others, would otherwise go on until the stack ends; past this depth
// the chain is cut, and until it has unwound no further handler runs, so one
// that triggers itself several times ends as soon as one that triggers itself
// once. Real scripts nest a few levels.
constexpr int kMaxNestedRuns = 64;
int g_nestedRuns = 0;
bool g_chainCut = false;

}  // namespace

int32_t FindEventByName(std::string_view name) {
    for (int32_t kind = 0; kind < kEventCount; ++kind) {
        if (name == kEventNames[size_t(kind)]) return kind;
    }
    return EventKind::None;
}

const char* GetEventName(int32_t kind) {
    if (kind < 0 || kind >= kEventCount) return "";
    return kEventNames[size_t(kind)];
}

cEvent::~cEvent() = default;

bool cEvent::Load(cXmlDocument* document, const TiXmlElement* element) {
    std::string type;
    if (!element || !XmlGetString(element, "type", type)) return false;
    m_kind = FindEventByName(type);
    if (m_kind == EventKind::None) return false;
    for (const TiXmlElement* child = element->FirstChildElement("action"); child;
         child = child->NextSiblingElement("action")) {
        LoadActionElement(document, child);
    }
    for (const TiXmlElement* child = element->FirstChildElement("if"); child; child = child->NextSiblingElement("if")) {
        LoadIfElement(document, child);
    }
    return true;
}

void cEvent::LoadActionElement(cXmlDocument* document, const TiXmlElement* element) {
    auto record = std::make_unique<cActionRecord>();
    record->kind = ActionKind::None;
    ParseAction(element, *record);
    m_actions.Append(std::move(record));
}

void cEvent::LoadIfElement(cXmlDocument* document, const TiXmlElement* element) {
    auto block = std::make_unique<cConditionalBlock>();
    block->Load(document, element);
    m_blocks.push_back(std::move(block));
}

bool cEvent::Run(cObject* sender) {
    if (g_chainCut) return false;
    if (g_nestedRuns >= kMaxNestedRuns) {
        PG50::pfWriteDbg("Event %s: handlers triggered one another more than %d deep; the chain is cut",
                         GetEventName(m_kind), kMaxNestedRuns);
        g_chainCut = true;
        return false;
    }
    ++g_nestedRuns;
    bool answer = GetScriptHost().ExecuteActions(m_actions.Items(), sender, m_kind);
    for (size_t i = 0; answer && i < m_blocks.size(); ++i) answer = m_blocks[i]->Run(sender, m_kind);
    if (--g_nestedRuns == 0) g_chainCut = false;
    return answer;
}

void cEvent::Absorb(cEvent& other) {
    if (&other == this) return;
    m_actions.AppendAll(other.m_actions);
    for (auto& block : other.m_blocks) m_blocks.push_back(std::move(block));
    other.m_blocks.clear();
}

std::shared_ptr<cEvent> cEvent::Clone() const {
    auto copy = std::make_shared<cEvent>(m_kind);
    copy->m_actions.AppendCopies(m_actions);
    for (const auto& block : m_blocks) copy->m_blocks.push_back(block->Clone());
    return copy;
}

std::shared_ptr<cEvent> LoadEventHandler(cXmlDocument* document, const TiXmlElement* element) {
    auto handler = std::make_shared<cEvent>();
    if (!handler->Load(document, element)) return nullptr;
    return handler;
}

bool AttachEventHandler(cEventSlots& slots, const std::shared_ptr<cEvent>& handler) {
    if (!handler) return false;
    const int32_t kind = handler->GetKind();
    if (kind < 0 || kind >= kEventCount) return false;
    std::shared_ptr<cEvent>& slot = slots[size_t(kind)];
    if (!slot) {
        slot = handler;
    } else {
        slot->Absorb(*handler);
    }
    return true;
}
