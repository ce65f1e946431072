/*
 * Turns type words and class codes into objects through one static table of creator functions.
 * Creators are null until a kind registers, and both lookups fall back to a plain cObject, so they
 * do not return null. Loading a file goes from path to document to its root/object element, which
 * is then read into a new plain object that the caller receives.
 */
#include "scene/object_factory.h"

#include <array>

#include "core/xml_document.h"
#include "scene/object.h"

namespace {

struct stObjectKind {
    int32_t code;
    const char* word;
    ObjectCreator create;
};

// In the table's order: words are matched first to last.
std::array<stObjectKind, 18>& Kinds() {
    // Built on the first call, so a kind may register from a static initialiser in another source
    // file whatever order those run in.
    static std::array<stObjectKind, 18> kinds = {{
        {kClassButton, "button", nullptr},
        {kClassStaticText, "text", nullptr},
        {kClassFrame, "frame", nullptr},
        {kClassMessage, "message", nullptr},
        {kClassCooldown, "cooldown", nullptr},
        {kClassEditbox, "editbox", nullptr},
        {kClassSlider, "slider", nullptr},
        {kClassCalendar, "calendar", nullptr},
        {kClassSpinner, "spinner", nullptr},
        {kClassDragged, "dragged", nullptr},
        {kClassCloth, "cloth", nullptr},
        {kClassRoute, "route", nullptr},
        {kClassSkip, "skip", nullptr},
        {kClassAlphaMask, "alphamask", nullptr},
        {kClassDistortion, "distortion", nullptr},
        {kClassSurface, "surface", nullptr},
        {kClassPager, "pager", nullptr},
        {kClassObject, "panel", nullptr},
    }};
    return kinds;
}

cObject* Make(ObjectCreator create) {
    cObject* object = create ? create() : nullptr;
    return object ? object : new cObject();
}

}  // namespace

bool RegisterObjectKind(std::string_view word, ObjectCreator create) {
    for (stObjectKind& kind : Kinds()) {
        if (word == kind.word) {
            kind.create = create;
            return true;
        }
    }
    return false;
}

cObject* CreateObjectByType(const std::string& word) {
    for (const stObjectKind& kind : Kinds()) {
        if (word == kind.word) return Make(kind.create);
    }
    return new cObject();
}

cObject* CreateObjectByClassCode(int32_t code) {
    // Code 0 stops here, so a creator registered for "panel" is used when looked up by word but
    // not by code.
    if (code < kClassButton || code > kClassPager) return new cObject();
    for (const stObjectKind& kind : Kinds()) {
        if (kind.code == code) return Make(kind.create);
    }
    return new cObject();
}

// --- Object files ---

cObject* CreateObjectFromXml(cXmlDocument& document) {
    if (!document.IsLoaded()) return nullptr;
    const TiXmlNode* node = XmlFindNode(document.GetDocument(), "root/object");
    const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return nullptr;
    cObject* object = new cObject();
    // The root element's own type word is not consulted here; nested elements get their kinds in
    // LoadChildObject.
    object->LoadFromXml(&document, element);
    return object;
}

cObject* LoadObjectFile(const std::string& path) {
    cXmlDocument document(path);
    return CreateObjectFromXml(document);
}
