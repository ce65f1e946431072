#include "scene/part_animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/xml_document.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// The folder of a path, up to and including its last separator; empty when
// it has none.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

cPartAnimation::cPartAnimation(const std::string& source) {
    Load(source);
}

cPartAnimation::~cPartAnimation() {
    Bind(nullptr);
}

// --- The rig file ---

void cPartAnimation::Load(const std::string& source) {
    m_source = source;
    const std::string path = source.empty() ? source : GetScriptHost().CompleteAssetPath(source);
    cXmlDocument document(path);
    const PG50::TiXmlNode* objects = XmlFindNode(document.GetDocument(), "root/objects");
    const int count = objects ? XmlCountChildren(objects, &document, "object") : 0;
    if (count <= 0) {
        PG50::pfWriteDbg("Rig %s has no root/objects/object; it stays empty", source.c_str());
        return;
    }
    m_parts.clear();
    m_parts.reserve(size_t(count));
    m_time = 0.0f;
    m_speed = 1.0f;
    m_length = 0.0f;
    m_loop = false;
    for (const PG50::TiXmlElement* element = objects->FirstChildElement("object"); element;
         element = element->NextSiblingElement("object")) {
        auto part = std::make_unique<stAnimationPart>();
        XmlGetString(element, "id", part->id);
        XmlGetString(element, "Parent", part->parentId);
        cTransformController* controller = NewTransformController();
        controller->LoadFromXml(element);
        // Attaching starts the controller at time 0 and applies it once, so
        // the part stands in its first pose.
        part->transformation.AttachController(controller, false);
        if (controller->GetLength() > m_length) m_length = controller->GetLength();
        m_parts.push_back(std::move(part));
    }
    LinkParents();
    // Bound graphics show the first pose before the first update (a rig whose
    // keys all sit at time 0 never updates).
    UpdateParts();
}

void cPartAnimation::LinkParents() {
    const size_t count = m_parts.size();
    std::unordered_map<std::string, size_t> byId;
    for (size_t i = count; i-- > 0;) byId[m_parts[i]->id] = i;  // the first of an id wins
    std::vector<ptrdiff_t> parent(count, -1);
    for (size_t i = 0; i < count; ++i) {
        const std::string& id = m_parts[i]->parentId;
        if (id.empty()) continue;
        auto found = byId.find(id);
        if (found != byId.end()) parent[i] = ptrdiff_t(found->second);
    }

    // A walk up from each part marks the parts on its way; reaching a part of
    // the same walk closes a cycle, which is cut at that part.
    enum : uint8_t { kNew, kOnWalk, kDone };
    std::vector<uint8_t> state(count, kNew);
    std::vector<size_t> walk;
    for (size_t i = 0; i < count; ++i) {
        walk.clear();
        ptrdiff_t j = ptrdiff_t(i);
        while (j >= 0 && state[size_t(j)] == kNew) {
            state[size_t(j)] = kOnWalk;
            walk.push_back(size_t(j));
            j = parent[size_t(j)];
        }
        if (j >= 0 && state[size_t(j)] == kOnWalk) {
            PG50::pfWriteDbg("Rig %s: the parents of part \"%s\" form a cycle; it becomes a top part",
                             m_source.c_str(), m_parts[size_t(j)]->id.c_str());
            parent[size_t(j)] = -1;
        }
        for (size_t k : walk) state[k] = kDone;
    }

    // Depths from the top parts down; parents then come first in the order.
    std::vector<ptrdiff_t> depth(count, -1);
    for (size_t i = 0; i < count; ++i) {
        walk.clear();
        ptrdiff_t j = ptrdiff_t(i);
        while (j >= 0 && depth[size_t(j)] < 0) {
            walk.push_back(size_t(j));
            j = parent[size_t(j)];
        }
        ptrdiff_t d = j >= 0 ? depth[size_t(j)] : -1;
        for (auto k = walk.rbegin(); k != walk.rend(); ++k) depth[*k] = ++d;
    }
    for (size_t i = 0; i < count; ++i) {
        m_parts[i]->parent = parent[i] >= 0 ? m_parts[size_t(parent[i])].get() : nullptr;
    }
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] < depth[b]; });
    m_order.clear();
    for (size_t i : order) m_order.push_back(m_parts[i].get());
}

const stAnimationPart* cPartAnimation::FindPart(const std::string& id) const {
    for (const auto& part : m_parts) {
        if (part->id == id) return part.get();
    }
    return nullptr;
}

// --- Binding ---

void cPartAnimation::Bind(cObject* object) {
    if (m_owner) Unbind();
    if (!object) return;
    m_owner = object;
    // Any rig the object held before goes first, so it cannot let go of the
    // graphics this one is about to drive.
    object->TakePartAnimation(this);
    if (object->GetGraphics().empty()) {
        CreateGraphics(object);
        return;
    }
    for (const auto& part : m_parts) {
        if (cGraphics* graphics = object->FindGraphics(part->id)) DriveGraphics(object, *part, graphics);
    }
}

void cPartAnimation::Unbind() {
    std::vector<cGraphics*> driven;
    driven.swap(m_driven);
    for (cGraphics* graphics : driven) {
        graphics->SetOverrideMatrix(nullptr);
        graphics->SetOverrideOpacity(nullptr);
        graphics->Release();
    }
    cObject* owner = m_owner;
    m_owner = nullptr;
    owner->LetGoOfPartAnimation(this);
}

void cPartAnimation::DriveGraphics(cObject*, stAnimationPart& part, cGraphics* graphics) {
    for (const cGraphics* driven : m_driven) {
        if (driven == graphics) return;  // two parts of one id: the first drives it
    }
    graphics->AddRef();
    m_driven.push_back(graphics);
    graphics->SetOverrideMatrix(&part.worldMatrix);
    graphics->SetOverrideOpacity(&part.opacity);
    if (const cTransformController* controller = part.transformation.GetController()) {
        graphics->SetBlendMode(controller->GetBlendingMode());
    }
}

void cPartAnimation::CreateGraphics(cObject* object) {
    const std::string folder = FolderOf(GetScriptHost().CompleteAssetPath(m_source));
    for (const auto& part : m_parts) {
        const std::string source = folder + part->id;
        if (!PG50::TFile::Exists((source + ".png").c_str()) && !PG50::TFile::Exists((source + ".jpg").c_str()) &&
            !PG50::TFile::Exists(source.c_str())) {
            continue;
        }
        // The texture lookup finds the picture without its extension.
        cGraphics* graphics = new cGraphics();
        graphics->SetSource(source);
        graphics->SetName(part->id);
        graphics->SetEnabled(false);
        object->AddGraphics(graphics, false);
        if (object->IsLoaded()) graphics->Load();
        DriveGraphics(object, *part, graphics);
    }
}

// --- Playing ---

void cPartAnimation::Update(float dt) {
    if (m_paused || !(m_time < m_length)) return;
    const float step = m_speed * dt;
    m_time += step;
    for (const auto& part : m_parts) {
        if (cTransformController* controller = part->transformation.GetController()) controller->Update(step);
    }
    UpdateParts();
    if (!(m_time >= m_length)) return;
    if (m_loop) {
        m_time = std::fmod(m_time, m_length);
        return;
    }
    m_time = m_length;
    if (m_owner) m_owner->FireEvent(EventKind::OnAnimationEnd, false);
}

void cPartAnimation::UpdateParts() {
    for (stAnimationPart* part : m_order) {
        const PG50::TMat3& local = part->transformation.GetMatrix();
        part->worldMatrix = part->parent ? local * part->parent->worldMatrix : local;
        part->opacity = part->transformation.GetOpacity();
    }
}

void cPartAnimation::SetTime(float t) {
    if (!std::isfinite(t)) t = 0.0f;
    m_time = t;
    for (const auto& part : m_parts) {
        // The controller wraps by its own length, and one without keys (length
        // 0) takes 0.
        if (cTransformController* controller = part->transformation.GetController()) controller->SetTime(t);
    }
}

void cPartAnimation::SetLoop(bool loop) {
    m_loop = loop;
    for (const auto& part : m_parts) {
        if (cTransformController* controller = part->transformation.GetController()) controller->SetLoop(loop);
    }
}
