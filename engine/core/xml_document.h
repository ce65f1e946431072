// The thin layer every loader uses over the XML document model.
//
// All typed readers follow one rule: they answer whether the attribute was
// there and leave the target untouched when it was not, so a loader sets its
// defaults first and then reads over them. String, integer and float values
// pass through the user_data substitution table first.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pg50/math.h"
#include "pg50/xml.h"

// One parsed XML file.
class cXmlDocument {
public:
    struct FromMemory {};

    // Reads and parses a file (names resolve as PG50::TFile resolves them).
    explicit cXmlDocument(const std::string& path);
    // Parses XML text held in memory; the path stays empty. The name (the
    // file the text came from, when it did) is what a debug line calls it.
    cXmlDocument(FromMemory, const std::string& text, const std::string& name = std::string());
    ~cXmlDocument();
    cXmlDocument(const cXmlDocument&) = delete;
    cXmlDocument& operator=(const cXmlDocument&) = delete;

    bool IsLoaded() const { return m_loaded; }
    // Never null, also when loading failed (the document is empty then).
    PG50::TiXmlDocument* GetDocument() const { return m_document; }
    const std::string& GetPath() const { return m_path; }

private:
    // Every XML the game reads passes here, so a document nested too deep
    // is refused in one place (an empty, unloaded document).
    void ParseText(const std::string& text, const std::string& name);

    bool m_loaded = false;
    PG50::TiXmlDocument* m_document = nullptr;
    std::string m_path;
};

// Walks a '/'- or '\\'-separated path of element names from a start node: each
// component is the first child of that name. An empty path answers the start
// node; an empty component ("a//b", "/a") matches nothing; a trailing
// separator is ignored.
PG50::TiXmlNode* XmlFindNode(const PG50::TiXmlNode* start, const std::string& path);

// Callbacks receive the document, the node and the caller's pointer.
using XmlNodeCallback = bool (*)(cXmlDocument* document, PG50::TiXmlNode* node, void* user);

// The node at the path (from the document), then every following sibling of
// any name, while the callback answers true.
void XmlForEachSibling(cXmlDocument* document, const std::string& path, XmlNodeCallback callback, void* user);
// The element found at `name` from the start node, then every following
// sibling with exactly that name; the callback's answer is ignored.
void XmlForEachChild(const PG50::TiXmlNode* start, cXmlDocument* document, const std::string& name,
                     XmlNodeCallback callback, void* user);
// Clears the vector, then appends the element at `name` and every following
// sibling whose name equals `name` exactly.
void XmlCollectChildren(cXmlDocument* document, const PG50::TiXmlNode* start, const std::string& name,
                        std::vector<PG50::TiXmlNode*>& nodes);
// The number of elements XmlForEachChild would visit.
int XmlCountChildren(const PG50::TiXmlNode* start, cXmlDocument* document, const std::string& name);

// Raw value, then substitution.
bool XmlGetString(const PG50::TiXmlNode* node, const std::string& name, std::string& value);
// As XmlGetString, but a raw value of 511 bytes or more counts as missing.
bool XmlGetCString(const PG50::TiXmlNode* node, const std::string& name, std::string& value);
// Substituted value converted as atoi converts.
bool XmlGetInt(const PG50::TiXmlNode* node, const std::string& name, int& value);
bool XmlGetIntInto(const std::string& name, const PG50::TiXmlNode* node, int& value);
// As XmlGetInt, but a value outside low..high (also one beyond the int range)
// is refused with one debug line naming the file, element and attribute, and
// counts as missing.
bool XmlGetIntInRange(const PG50::TiXmlNode* node, const std::string& name, int& value, int low, int high);
// Substituted value converted as atof converts.
bool XmlGetFloat(const PG50::TiXmlNode* node, const std::string& name, float& value);
// Exactly "true"/"1" and "false"/"0"; anything else counts as missing.
bool XmlGetBool(const PG50::TiXmlNode* node, bool& value, const std::string& name);
// Child element `name` with attributes r, g, b, a given 0..255 and stored 0..1;
// absent attributes keep their component. False only without the child.
bool XmlGetColor(const std::string& name, const PG50::TiXmlNode* node, PG50::TColor& color);
// Child element `name` with attributes x and y. False only without the child.
bool XmlGetVec2(const std::string& name, const PG50::TiXmlNode* node, PG50::TVec2& vec);
// The text of the child element `name`, after substitution, as a string, a
// boolean (the XmlGetBool rule) or a decimal integer (as atoi converts). A
// child that is absent or has no text (or, for a boolean, another text) counts
// as missing.
bool ReadChildString(const PG50::TiXmlNode* parent, const std::string& name, std::string& value);
bool ReadChildBool(const PG50::TiXmlNode* parent, const std::string& name, bool& value);
bool ReadChildInt(const PG50::TiXmlNode* parent, const std::string& name, int& value);
// The attribute as XmlGetString reads it, or the default.
std::string XmlStringAttribute(const PG50::TiXmlNode* element, const std::string& def, const std::string& name);
// The boolean rule of XmlGetBool on a plain text, without substitution.
bool ParseBool(const char* text, bool& value);
// Copies a text (null gives empty), without substitution; answers true.
bool AssignString(const char* text, std::string& value);
// A copy of the text with every substitution applied; null gives "".
std::string ApplyUserDataMacros(const char* text);

// The user_data substitution table: one process-wide ordered list of pairs.
using XmlUserDataTable = std::vector<std::pair<std::string, std::string>>;
const XmlUserDataTable& XmlGetUserDataTable();
void XmlSetUserDataTable(XmlUserDataTable table);
// The pairs an object element sets for itself and its subtree: its
// "user_data" attribute as "@" (when not empty), then its "user_data"
// children ("f" the key as written, "val" the value read through the table
// in force).
XmlUserDataTable XmlReadUserData(const PG50::TiXmlElement* element);

// Replaces the table for the scope's lifetime and restores the saved table
// after, so nested scopes hide the outer pairs.
class cXmlUserDataScope {
public:
    explicit cXmlUserDataScope(XmlUserDataTable pairs);
    ~cXmlUserDataScope();
    cXmlUserDataScope(const cXmlUserDataScope&) = delete;
    cXmlUserDataScope& operator=(const cXmlUserDataScope&) = delete;

private:
    XmlUserDataTable m_saved;
};
