#include "pg50/xml.h"

#include <cctype>
#include <cstring>

#include "pg50/debug.h"

namespace PG50 {

namespace {

// The scan follows the parser's own steps closely enough that it never
// skips a span the parser reads as markup. Where the parser would stop on an
// error, the scan simply carries on in text: whatever it counts there only
// makes it stricter about a document that is refused anyway.
class TDepthScan {
public:
    TDepthScan(std::string_view text, size_t limit) : m_s(text), m_limit(limit) {}

    size_t Run() {
        while (m_pos < m_s.size() && m_max <= m_limit) {
            if (At(m_pos) != '<') {
                m_pos += CharLength(m_pos);
            } else if (Starts("</")) {
                SkipPast(">");
                if (m_depth > 0) --m_depth;
            } else if (StartsNoCase("<?xml")) {
                Declaration();
            } else if (Starts("<!--")) {
                m_pos += 4;
                SkipPast("-->");
            } else if (Starts("<![CDATA[")) {
                m_pos += 9;
                SkipPast("]]>");
            } else if (Starts("<!") || !IsNameStart(At(m_pos + 1))) {
                ++m_pos;
                SkipPast(">");
            } else {
                Element();
            }
        }
        return m_max;
    }

private:
    unsigned char At(size_t pos) const { return pos < m_s.size() ? static_cast<unsigned char>(m_s[pos]) : 0; }
    bool Starts(const char* prefix) const { return m_s.substr(m_pos).starts_with(prefix); }
    bool StartsNoCase(const char* prefix) const {
        const size_t n = std::strlen(prefix);
        if (m_s.size() - m_pos < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(At(m_pos + i)) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
        return true;
    }
    void SkipPast(const char* end) {
        const size_t found = m_s.find(end, m_pos);
        m_pos = found == std::string_view::npos ? m_s.size() : found + std::strlen(end);
    }

    // The parser's character classes: every byte from 127 up counts as a
    // letter, so UTF-8 names pass.
    static bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }
    static bool IsNameChar(unsigned char c) {
        return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
    }
    static bool IsSpace(unsigned char c) { return c != 0 && std::isspace(c); }

    // Text and quoted values advance one UTF-8 character at a time, by the
    // length its lead byte claims: the parser does so, and a claimed length
    // may swallow a quote or a '<'.
    size_t CharLength(size_t pos) const {
        const unsigned char c = At(pos);
        if (c >= 0xC2 && c <= 0xDF) return 2;
        if (c >= 0xE0 && c <= 0xEF) return 3;
        if (c >= 0xF0 && c <= 0xF4) return 4;
        return 1;
    }

    void SkipSpace() {
        while (m_pos < m_s.size()) {
            if (At(m_pos) == 0xEF && At(m_pos + 1) == 0xBB && At(m_pos + 2) == 0xBF) {
                m_pos += 3;
            } else if (At(m_pos) == 0xEF && At(m_pos + 1) == 0xBF && (At(m_pos + 2) == 0xBE || At(m_pos + 2) == 0xBF)) {
                m_pos += 3;
            } else if (IsSpace(At(m_pos))) {
                ++m_pos;
            } else {
                break;
            }
        }
    }

    void SkipName() {
        while (m_pos < m_s.size() && IsNameChar(At(m_pos))) ++m_pos;
    }

    // name = value, as the parser reads an attribute. False where the parser
    // would fail.
    bool Attribute() {
        if (!IsNameStart(At(m_pos))) return false;
        SkipName();
        SkipSpace();
        if (At(m_pos) != '=') return false;
        ++m_pos;
        SkipSpace();
        const unsigned char quote = At(m_pos);
        if (quote == '"' || quote == '\'') {
            ++m_pos;
            while (m_pos < m_s.size() && At(m_pos) != quote) m_pos += CharLength(m_pos);
            if (m_pos < m_s.size()) ++m_pos;
            return true;
        }
        while (m_pos < m_s.size() && !IsSpace(At(m_pos)) && At(m_pos) != '/' && At(m_pos) != '>') {
            if (At(m_pos) == '"' || At(m_pos) == '\'') return false;
            ++m_pos;
        }
        return true;
    }

    void Element() {
        ++m_pos;
        SkipName();
        while (true) {
            SkipSpace();
            if (m_pos >= m_s.size()) return;
            if (At(m_pos) == '/') {
                m_pos += At(m_pos + 1) == '>' ? 2 : 1;
                return;
            }
            if (At(m_pos) == '>') {
                ++m_pos;
                if (++m_depth > m_max) m_max = m_depth;
                return;
            }
            if (!Attribute()) return;
        }
    }

    // Only these three attributes are read as attributes; anything else is
    // passed over up to a space or the end.
    void Declaration() {
        m_pos += 5;
        while (m_pos < m_s.size()) {
            if (At(m_pos) == '>') {
                ++m_pos;
                return;
            }
            SkipSpace();
            if (StartsNoCase("version") || StartsNoCase("encoding") || StartsNoCase("standalone")) {
                if (!Attribute()) return;
            } else {
                while (m_pos < m_s.size() && At(m_pos) != '>' && !IsSpace(At(m_pos))) ++m_pos;
            }
        }
    }

    std::string_view m_s;
    size_t m_limit;
    size_t m_pos = 0;
    size_t m_depth = 0;
    size_t m_max = 0;
};

}  // namespace

size_t XmlNestingDepth(std::string_view text, size_t limit) {
    return TDepthScan(text, limit).Run();
}

TXmlParse ParseXml(TiXmlDocument& document, std::string_view text, const std::string& name) {
    if (XmlNestingDepth(text, kMaxXmlDepth) > kMaxXmlDepth) {
        pfWriteDbg("XML %s is nested deeper than %zu levels; not read", name.c_str(), kMaxXmlDepth);
        return TXmlParse::kTooDeep;
    }
    // A multi-byte character at the very end makes the parser step up to
    // three bytes past the terminator: those bytes are ours and zero.
    std::string padded(text);
    padded.append(3, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return document.Error() ? TXmlParse::kMalformed : TXmlParse::kParsed;
}

}  // namespace PG50
