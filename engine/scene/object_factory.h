// The object factory: the table that maps an object element's `type` word to
// the class that reads it.
//
//   1 "button"    2 "text"      3 "frame"     4 "message"   5 "cooldown"
//   6 "editbox"   7 "slider"    8 "calendar"  9 "spinner"  10 "dragged"
//  11 "cloth"    12 "route"    13 "skip"     14 "alphamask" 15 "distortion"
//  16 "surface"  17 "pager"     and "panel" (class code 0)
//
// Each kind registers its creator once at start-up. A word whose kind has not
// registered, any other word, "simple" and no word at all give a plain
// cObject (class code 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class cObject;
class cXmlDocument;

// Makes a new, empty object of a kind; the kind's constructor sets its class
// code.
using ObjectCreator = cObject* (*)();

// Registers (or, with null, withdraws) the creator of the kind named by one
// of the table's words. False for a word that is not in the table.
bool RegisterObjectKind(std::string_view word, ObjectCreator create);

// A new object of the class of the word (exact comparison, table order).
cObject* CreateObjectByType(const std::string& word);
// A new, empty object for the codes 1 to 17; any other code (the panel's 0
// included) gives a plain object. Used when cloning.
cObject* CreateObjectByClassCode(int32_t code);

// A new plain object tree from the file's "root/object" element, without
// resources; null when the file does not load or has no such element.
cObject* LoadObjectFile(const std::string& path);
cObject* CreateObjectFromXml(cXmlDocument& document);
