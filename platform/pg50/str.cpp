/*
 * Gives byte strings holding UTF-8 their character operations: counting, indexing, slicing and
 * case mapping, along with number parsing. Everything that walks characters rests on decode, which
 * moves a byte position past one character at a time, so indexed access costs time in proportion
 * to the index. Malformed bytes never stop a walk: each counts as one character.
 */
#include "pg50/str.h"

#include <cstdlib>

namespace PG50 {

namespace pf_utf8 {

// The caller must pass pos < s.size(). The position moves by at least one byte, so loops over it
// end. A malformed or cut-off sequence yields its first byte as the value and moves by one, so a
// lone 0xE9 returns the same value as a valid two-byte U+00E9; only the distance moved tells them
// apart.
uint32_t decode(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return b0;
    }
    // The last continuation byte sits at pos + extra and must lie inside the string.
    if (pos + extra >= s.size()) {
        ++pos;
        return b0;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        // Only the lead byte is consumed here, so the next call starts on the byte after it and no
        // valid character is swallowed.
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return b0;
        }
        // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

void append(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | ((c >> 18) & 0x07));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

size_t length(std::string_view s) {
    size_t n = 0;
    for (size_t pos = 0; pos < s.size(); ++n) decode(s, pos);
    return n;
}

// Covers ASCII, Latin, Greek and basic Cyrillic letters by range; other values come back
// unchanged. In the Latin blocks with alternating case, the parity that marks a capital switches
// between ranges, so they cannot be merged. 0xD7 is the multiplication sign and has no case.
uint32_t to_lower(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0x80) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x137 && (c % 2) == 0 && c != 0x130) return c + 1;
    if (c >= 0x139 && c <= 0x148 && (c % 2) == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && (c % 2) == 0) return c + 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E && (c % 2) == 1) return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

uint32_t to_upper(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, which sits among the small letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c >= 0x101 && c <= 0x137 && (c % 2) == 1 && c != 0x131) return c - 1;
    if (c >= 0x13A && c <= 0x148 && (c % 2) == 0) return c - 1;
    if (c >= 0x14B && c <= 0x177 && (c % 2) == 1) return c - 1;
    if (c >= 0x17A && c <= 0x17E && (c % 2) == 0) return c - 1;
    // 0x3C2, the final sigma, stays as it is.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

namespace {
template <typename Map>
std::string MapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t start = pos;
        const uint32_t c = decode(s, pos);
        // A valid multi-byte character moves pos by two or more, so one byte of 0x80 or above
        // means decode rejected it. Mapping its value would turn a stray byte into a letter.
        if (pos - start == 1 && static_cast<unsigned char>(s[start]) >= 0x80) {
            out += s[start];  // keep malformed bytes as they are
            continue;
        }
        const uint32_t m = map(c);
        std::string enc;
        append(enc, m);
        // Keep the byte length stable: fall back to the original encoding.
        if (enc.size() == pos - start)
            out += enc;
        else
            out.append(s.substr(start, pos - start));
    }
    return out;
}
}  // namespace

std::string to_lower(std::string_view s) {
    return MapCase(s, [](uint32_t c) { return to_lower(c); });
}

std::string to_upper(std::string_view s) {
    return MapCase(s, [](uint32_t c) { return to_upper(c); });
}

}  // namespace pf_utf8

size_t str::length_u() const {
    return pf_utf8::length(*this);
}

// An index past the end gives size(), which at_u and substr_u take as out of range.
size_t str::byte_offset_u(size_t i) const {
    size_t pos = 0;
    for (size_t n = 0; n < i && pos < size(); ++n) pf_utf8::decode(*this, pos);
    return pos;
}

uint32_t str::at_u(size_t i) const {
    size_t pos = byte_offset_u(i);
    if (pos >= size()) return 0;
    return pf_utf8::decode(*this, pos);
}

// The end is found by walking on from the start, and a count that is too large stops at the end of
// the string. For "aéb", start 1 and count 1 give bytes 1 to 3.
str str::substr_u(size_t start, size_t count) const {
    const size_t b = byte_offset_u(start);
    if (b >= size()) return str();
    size_t e = b;
    for (size_t n = 0; n < count && e < size(); ++n) pf_utf8::decode(*this, e);
    return str(std::string_view(*this).substr(b, e - b));
}

// The scan only decides whether a number is there, since atoi cannot tell "0" from no number.
// Trailing text is ignored: "12px" gives 12, while "-" gives def.
int str::to_int(int def) const {
    const char* p = c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    if (*q < '0' || *q > '9') return def;
    return std::atoi(p);
}

float str::to_float(float def) const {
    char* end = nullptr;
    const float v = std::strtof(c_str(), &end);
    // strtof leaves end at the start when it converts nothing, which separates a real 0 from no
    // number.
    return end == c_str() ? def : v;
}

}  // namespace PG50
