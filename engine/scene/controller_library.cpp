/*
 * Keeps parsed controller files by path and recycles controllers through a free list.
 * GetController finds the element in the cached document, takes a controller from the pool or a
 * new one, and fills it; Release brings it back when its last reference goes. Both ends share one
 * static library, and a flag tells Release when that library is gone.
 */
#include "scene/controller_library.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/xml_document.h"
#include "scene/transform_controller.h"

namespace {

// Constant-initialised, so it stays readable while static objects are torn
// down; from then on released controllers are destroyed.
bool g_libraryFreed = false;

struct stControllerLibrary {
    std::map<std::string, std::unique_ptr<cXmlDocument>> documents;
    std::vector<cTransformController*> pool;

    void Free() {
        documents.clear();
        for (cTransformController* controller : pool) delete controller;
        pool.clear();
    }
    // A run that never reached shut-down still gives its controllers back.
    ~stControllerLibrary() {
        Free();
        g_libraryFreed = true;
    }
};

stControllerLibrary g_library;

cXmlDocument& LoadDocument(const std::string& path) {
    std::unique_ptr<cXmlDocument>& slot = g_library.documents[path];
    // The slot is filled even when the file fails to load, so a missing file is not tried again
    // until the library is freed.
    if (!slot) slot = std::make_unique<cXmlDocument>(path);
    return *slot;
}

const PG50::TiXmlNode* FindControllerElement(cXmlDocument& document, const std::string& id) {
    const PG50::TiXmlNode* objects = XmlFindNode(document.GetDocument(), "root/objects");
    if (!objects) return nullptr;
    for (const PG50::TiXmlElement* object = objects->FirstChildElement("object"); object;
         object = object->NextSiblingElement("object")) {
        std::string objectId;
        // The first element with the id wins.
        if (XmlGetString(object, "id", objectId) && objectId == id) return object;
    }
    return nullptr;
}

}  // namespace

cTransformController* GetController(const std::string& path, const std::string& id) {
    cXmlDocument& document = LoadDocument(path);
    if (!document.IsLoaded()) return nullptr;
    const PG50::TiXmlNode* element = FindControllerElement(document, id);
    if (!element) return nullptr;
    cTransformController* controller = NewTransformController();
    controller->LoadFromXml(element);
    controller->SetSource(path, id);
    return controller;
}

void PreloadControllerFile(const std::string& path) {
    LoadDocument(path);
}

// The reference stays valid until the library is freed, which destroys the document.
const cXmlDocument& GetControllerFile(const std::string& path) {
    return LoadDocument(path);
}

cTransformController* NewTransformController() {
    if (g_library.pool.empty()) return new cTransformController();
    // Takes the controller that has waited longest. It is handed out as it is, so it must have
    // been reset before it entered the pool.
    cTransformController* controller = g_library.pool.front();
    g_library.pool.erase(g_library.pool.begin());
    return controller;
}

void cTransformController::Release() {
    // After the last Release the caller must not touch the controller: it is either destroyed or
    // ready for another user.
    if (--m_refCount > 0) return;
    if (g_libraryFreed) {
        delete this;
        return;
    }
    Reset();
    std::vector<cTransformController*>& pool = g_library.pool;
    // A controller pooled twice would be handed to two users, and Free would delete it twice.
    if (std::find(pool.begin(), pool.end(), this) == pool.end()) pool.push_back(this);
}

void FreeControllerLibrary() {
    g_library.Free();
    // Controllers still in use are not in the pool, so Free misses them; the flag makes their last
    // Release destroy them.
    g_libraryFreed = true;
}

size_t GetFreeControllerCount() {
    return g_library.pool.size();
}

bool IsControllerFileCached(const std::string& path) {
    return g_library.documents.count(path) != 0;
}

void ResetControllerLibraryForTests() {
    g_library.Free();
    g_libraryFreed = false;
}
