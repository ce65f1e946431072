/*
 * Parses XML from a file or from memory into an owned node tree and gives loaders free functions
 * that find nodes by path and convert attributes or child text. An attribute read finds the raw
 * text, copies it, runs the copy through the substitution table and only then converts it, so the
 * tree itself is never altered by a read. That table is shared by the whole process, so a read's
 * result depends on the pairs in force at the moment of the call. Nodes handed out belong to the
 * document and end with it.
 */
#include "core/xml_document.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "pg50/debug.h"
#include "pg50/file.h"

using PG50::TiXmlDocument;
using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// The order of the pairs matters, because later pairs also see text that earlier ones inserted.
// With ("@", "x#") then ("#", "1"), the text "@" becomes "x1"; in the opposite order it stays
// "x#".
XmlUserDataTable g_userData;

// Values of this many bytes or more count as missing for XmlGetCString.
constexpr size_t kCStringLimit = 511;

const TiXmlElement* AsElement(const TiXmlNode* node) {
    return node ? node->ToElement() : nullptr;
}

// Null means the attribute is absent or the node is no element. An attribute that is present but
// empty gives a pointer to an empty string and so counts as there.
const std::string* RawAttribute(const TiXmlNode* node, const std::string& name) {
    const TiXmlElement* e = AsElement(node);
    return e ? e->Attribute(name) : nullptr;
}

void Substitute(std::string& text) {
    for (const auto& [key, value] : g_userData) {
        if (key.empty()) continue;  // an empty key would match everywhere, forever
        // Resume after the inserted value so a key found in its own value
        // cannot make the loop endless.
        size_t pos = 0;
        while ((pos = text.find(key, pos)) != std::string::npos) {
            text.replace(pos, key.size(), value);
            // With an empty value the position stays put, but the text shrinks, so the loop still
            // ends. Text before the position is not searched again: removing "ab" from "aabb"
            // leaves "ab".
            pos += value.size();
        }
    }
}

bool SubstitutedAttribute(const TiXmlNode* node, const std::string& name, std::string& out) {
    const std::string* raw = RawAttribute(node, name);
    if (!raw) return false;
    out = *raw;
    Substitute(out);
    return true;
}

// The file a node was read from, for a debug line.
const char* FileName(const TiXmlNode* node) {
    // The node must not be null. The callers here ask only after an attribute was read from it,
    // which proves that.
    const TiXmlDocument* document = node->GetDocument();
    return document && document->Value() && *document->Value() ? document->Value() : "text";
}

// Stops at the end of the list or on coming back to the document node.
TiXmlNode* NextSibling(TiXmlNode* node) {
    TiXmlNode* next = node->NextSibling();
    if (next && next->Type() == TiXmlNode::TINYXML_DOCUMENT) return nullptr;
    return next;
}

}  // namespace

cXmlDocument::cXmlDocument(const std::string& path) : m_document(new TiXmlDocument()), m_path(path) {
    std::string text;
    // A file that cannot be read leaves the document empty and unloaded, but still allocated.
    if (PG50::TFile::ReadAll(path.c_str(), text)) ParseText(text, path);
}

cXmlDocument::cXmlDocument(FromMemory, const std::string& text, const std::string& name)
    : m_document(new TiXmlDocument()) {
    ParseText(text, name.empty() ? std::string("text") : name);
}

void cXmlDocument::ParseText(const std::string& text, const std::string& name) {
    // Named, so a reader can say which file a bad value came from.
    m_document->SetValue(name);
    // Both conditions are needed: a text that parses but holds no root element, such as one with
    // only a comment, counts as not loaded.
    m_loaded = PG50::ParseXml(*m_document, text, name) == PG50::TXmlParse::kParsed &&
               m_document->RootElement() != nullptr;
    // A parse error leaves a partial tree behind; a failed document is empty.
    if (!m_loaded) m_document->Clear();
}

cXmlDocument::~cXmlDocument() {
    // Deletes the whole tree, so node pointers obtained from this document must not be used
    // afterwards.
    delete m_document;
    m_path.clear();
}

TiXmlNode* XmlFindNode(const TiXmlNode* start, const std::string& path) {
    TiXmlNode* node = const_cast<TiXmlNode*>(start);
    size_t pos = 0;
    while (node && pos < path.size()) {
        size_t end = path.find_first_of("/\\", pos);
        if (end == std::string::npos) end = path.size();
        const std::string component = path.substr(pos, end - pos);
        // Steps over the separator. For "a/b/" the position goes 0, 2, 4 and the loop ends at the
        // text's length, so no empty component follows; in "a//b" the second component starts and
        // ends at 2 and is empty.
        pos = end + 1;
        if (component.empty()) return nullptr;
        node = node->FirstChild(component);
    }
    return node;
}

void XmlForEachSibling(cXmlDocument* document, const std::string& path, XmlNodeCallback callback, void* user) {
    if (!document || !callback) return;
    for (TiXmlNode* node = XmlFindNode(document->GetDocument(), path); node; node = NextSibling(node)) {
        // An empty path answers the document node itself, which is not passed to the callback.
        if (node == document->GetDocument()) break;
        // The next sibling is looked up after the callback returns, so the callback must leave its
        // node in the tree.
        if (!callback(document, node, user)) break;
    }
}

void XmlForEachChild(const TiXmlNode* start, cXmlDocument* document, const std::string& name,
                     XmlNodeCallback callback, void* user) {
    if (!callback) return;
    TiXmlNode* node = XmlFindNode(start, name);
    for (; node; node = NextSibling(node)) {
        // The name is searched as a path but compared whole with the element's own name, so it has
        // to be a single element name: "a/b" would find b and then match nothing.
        if (node->ValueStr() != name) continue;
        callback(document, node, user);
    }
}

void XmlCollectChildren(cXmlDocument* document, const TiXmlNode* start, const std::string& name,
                        std::vector<TiXmlNode*>& nodes) {
    // Cleared before the search, so a start or name that finds nothing gives an empty vector, not
    // the previous result.
    nodes.clear();
    for (TiXmlNode* node = XmlFindNode(start, name); node; node = NextSibling(node)) {
        if (node->ValueStr() == name) nodes.push_back(node);
    }
}

int XmlCountChildren(const TiXmlNode* start, cXmlDocument* document, const std::string& name) {
    int count = 0;
    for (TiXmlNode* node = XmlFindNode(start, name); node; node = NextSibling(node)) {
        if (node->ValueStr() == name) ++count;
    }
    return count;
}

bool XmlGetString(const TiXmlNode* node, const std::string& name, std::string& value) {
    return SubstitutedAttribute(node, name, value);
}

bool XmlGetCString(const TiXmlNode* node, const std::string& name, std::string& value) {
    const std::string* raw = RawAttribute(node, name);
    // The limit applies to the raw text, before substitution: 510 bytes are accepted, and the
    // result may still grow longer than that.
    if (!raw || raw->size() >= kCStringLimit) return false;
    std::string text = *raw;
    Substitute(text);
    value = std::move(text);
    return true;
}

bool XmlGetInt(const TiXmlNode* node, const std::string& name, int& value) {
    std::string text;
    if (!SubstitutedAttribute(node, name, text)) return false;
    // Text without a leading number converts to 0 and still answers true, so "abc" overwrites the
    // default with 0, while "12px" gives 12.
    value = std::atoi(text.c_str());
    return true;
}

bool XmlGetIntInto(const std::string& name, const TiXmlNode* node, int& value) {
    return XmlGetInt(node, name, value);
}

bool XmlGetIntInRange(const TiXmlNode* node, const std::string& name, int& value, int low, int high) {
    std::string text;
    if (!SubstitutedAttribute(node, name, text)) return false;
    // Read wider than an int, so a value past the int range is refused rather
    // than wrapped into it.
    const long long read = std::strtoll(text.c_str(), nullptr, 10);
    // Both bounds are allowed values. 4294967297 would wrap to 1 as a 32-bit int but is above any
    // high here; strtoll holds still longer numbers at its own limits, so they are refused too.
    if (read < low || read > high) {
        PG50::pfWriteDbg("XML %s: <%s %s=\"%.40s\"> is outside %d to %d; not read", FileName(node), node->Value(),
                         name.c_str(), text.c_str(), low, high);
        return false;
    }
    value = int(read);
    return true;
}

bool XmlGetFloat(const TiXmlNode* node, const std::string& name, float& value) {
    std::string text;
    if (!SubstitutedAttribute(node, name, text)) return false;
    // atof accepts the words "nan" and "inf", hence the check that follows. The value stays a
    // double until then, since 1e39 fits a double but not a float.
    const double read = std::atof(text.c_str());
    // Positions and sizes of NaN or infinity poison every sum they enter, down
    // to the pixels a draw covers; beyond a float's range is no better.
    if (!std::isfinite(read) || std::fabs(read) > double(std::numeric_limits<float>::max())) {
        PG50::pfWriteDbg("XML %s: <%s %s=\"%.40s\"> is not a finite number; not read", FileName(node), node->Value(),
                         name.c_str(), text.c_str());
        return false;
    }
    value = float(read);
    return true;
}

bool ParseBool(const char* text, bool& value) {
    if (!text) return false;
    const std::string_view v(text);
    // The comparison is exact, so "True" or " 1" matches nothing and the target keeps its value.
    if (v == "true" || v == "1") {
        value = true;
        return true;
    }
    if (v == "false" || v == "0") {
        value = false;
        return true;
    }
    return false;
}

bool XmlGetBool(const TiXmlNode* node, bool& value, const std::string& name) {
    std::string text;
    if (!SubstitutedAttribute(node, name, text)) return false;
    return ParseBool(text.c_str(), value);
}

bool XmlGetColor(const std::string& name, const TiXmlNode* node, PG50::TColor& color) {
    const TiXmlNode* child = node ? XmlFindNode(node, name) : nullptr;
    if (!child) return false;
    constexpr float kByteToUnit = 0.003921569f;
    float v = 0.0f;
    // Each component is converted only if its own attribute was read, so v never carries one over
    // to the next. 128 becomes about 0.502; values above 255 are not clamped and end above 1.
    if (XmlGetFloat(child, "r", v)) color.r = v * kByteToUnit;
    if (XmlGetFloat(child, "g", v)) color.g = v * kByteToUnit;
    if (XmlGetFloat(child, "b", v)) color.b = v * kByteToUnit;
    if (XmlGetFloat(child, "a", v)) color.a = v * kByteToUnit;
    return true;
}

bool XmlGetVec2(const std::string& name, const TiXmlNode* node, PG50::TVec2& vec) {
    const TiXmlNode* child = node ? XmlFindNode(node, name) : nullptr;
    if (!child) return false;
    // Reads straight into the vector, because a failed read leaves its target alone: a missing or
    // refused x keeps the caller's x.
    XmlGetFloat(child, "x", vec.x);
    XmlGetFloat(child, "y", vec.y);
    return true;
}

bool ReadChildString(const TiXmlNode* parent, const std::string& name, std::string& value) {
    // Here the name is matched directly against the child elements, not walked as a path as in
    // XmlGetVec2.
    const TiXmlElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    const char* text = child ? child->GetText() : nullptr;
    if (!text) return false;
    value = text;
    Substitute(value);
    return true;
}

bool ReadChildBool(const TiXmlNode* parent, const std::string& name, bool& value) {
    std::string text;
    return ReadChildString(parent, name, text) && ParseBool(text.c_str(), value);
}

bool ReadChildInt(const TiXmlNode* parent, const std::string& name, int& value) {
    std::string text;
    if (!ReadChildString(parent, name, text)) return false;
    value = std::atoi(text.c_str());
    return true;
}

std::string XmlStringAttribute(const TiXmlNode* element, const std::string& def, const std::string& name) {
    std::string value;
    // The default is used only when the attribute is absent and is returned without substitution;
    // an empty attribute answers an empty string.
    return XmlGetString(element, name, value) ? value : def;
}

bool AssignString(const char* text, std::string& value) {
    // Unlike the readers above, null overwrites the target with an empty string.
    value = text ? text : "";
    return true;
}

std::string ApplyUserDataMacros(const char* text) {
    if (!text) return std::string();
    std::string out(text);
    Substitute(out);
    return out;
}

XmlUserDataTable XmlReadUserData(const TiXmlElement* element) {
    XmlUserDataTable pairs;
    if (!element) return pairs;
    std::string userData;
    // Read through the table still in force, so an inner element can build on the outer pairs:
    // with "@" standing for "7", the attribute "@_1" gives the new pair ("@", "7_1"). Pairs
    // collected here do not affect each other's reading, as the table is not changed.
    if (XmlGetString(element, "user_data", userData) && !userData.empty()) pairs.emplace_back("@", userData);
    for (const TiXmlElement* pair = element->FirstChildElement("user_data"); pair;
         pair = pair->NextSiblingElement("user_data")) {
        const char* key = pair->Attribute("f");
        std::string value;
        // Without "val" the value stays empty, and the pair then removes its key from texts.
        XmlGetString(pair, "val", value);
        // A missing "f" is kept as an empty key, which Substitute skips.
        pairs.emplace_back(key ? key : "", value);
    }
    return pairs;
}

const XmlUserDataTable& XmlGetUserDataTable() {
    return g_userData;
}

void XmlSetUserDataTable(XmlUserDataTable table) {
    g_userData = std::move(table);
}

// The argument is complete before the table is moved away, so pairs built by XmlReadUserData in
// the constructor call are still read through the outer table.
cXmlUserDataScope::cXmlUserDataScope(XmlUserDataTable pairs) : m_saved(std::move(g_userData)) {
    g_userData = std::move(pairs);
}

cXmlUserDataScope::~cXmlUserDataScope() {
    // Scopes must end in the reverse order of their start, or an older table would replace the
    // wrong one. A table set during the scope is dropped here.
    g_userData = std::move(m_saved);
}
