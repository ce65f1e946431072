// The XML document model under the framework's names: TinyXML 1, built with
// its STL interface.
#pragma once

#ifndef TIXML_USE_STL
#define TIXML_USE_STL
#endif
#include <tinyxml.h>

namespace PG50 {
using TiXmlDocument = ::TiXmlDocument;
using TiXmlNode = ::TiXmlNode;
using TiXmlElement = ::TiXmlElement;
using TiXmlAttribute = ::TiXmlAttribute;
using TiXmlText = ::TiXmlText;
}  // namespace PG50
