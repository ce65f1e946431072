// The XML document model under the framework's names: TinyXML 1, built with
// its STL interface, and the one way every XML text is parsed.
#pragma once

#ifndef TIXML_USE_STL
#define TIXML_USE_STL
#endif
#include <tinyxml.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace PG50 {
using TiXmlDocument = ::TiXmlDocument;
using TiXmlNode = ::TiXmlNode;
using TiXmlElement = ::TiXmlElement;
using TiXmlAttribute = ::TiXmlAttribute;
using TiXmlText = ::TiXmlText;

// The parser recurses once per element level, and so does everything that
// walks or frees its tree: a document nested deeper than this is refused
// before parsing. Real game files stay far below it.
constexpr size_t kMaxXmlDepth = 1000;

enum class TXmlParse {
    kParsed,
    // The parser reported an error; the document holds what it read so far.
    kMalformed,
    // Nested deeper than kMaxXmlDepth; the document is left empty.
    kTooDeep,
};

// Parses UTF-8 text into the (empty) document. A document nested too deep
// is not parsed: one debug line names it (`name`, a file name or a short
// description of the text) and the answer is kTooDeep.
TXmlParse ParseXml(TiXmlDocument& document, std::string_view text, const std::string& name);

// The deepest element nesting the parser reaches in the text, read the way
// the parser reads it (comments, CDATA, quoted values and multi-byte
// characters skip what it skips), so it never answers less than the parser
// would recurse. Counting stops just past `limit`. A malformed text may
// count deeper than the parser would go before its error.
size_t XmlNestingDepth(std::string_view text, size_t limit);

}  // namespace PG50
