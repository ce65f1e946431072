// UTF-8 string of the framework layer. A std::string holding UTF-8, with the
// character-counting helpers the engine uses wherever a length or index counts
// characters (code points) rather than bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace PG50 {

class str : public std::string {
public:
    using std::string::string;
    str() = default;
    str(const std::string& s) : std::string(s) {}
    str(std::string&& s) : std::string(std::move(s)) {}
    str(std::string_view s) : std::string(s) {}

    // Number of code points. Malformed bytes count as one character each.
    size_t length_u() const;
    // Code point at character index i, 0 when i is out of range.
    uint32_t at_u(size_t i) const;
    // Characters [start, start + count) as a new string; clamped to the text.
    str substr_u(size_t start, size_t count = npos) const;
    // Byte offset of character index i (size() when past the end).
    size_t byte_offset_u(size_t i) const;

    // Leading integer as atoi reads it; def when the text holds no digits.
    int to_int(int def = 0) const;
    float to_float(float def = 0.0f) const;
};

namespace pf_utf8 {

// Decodes one code point at s[pos] and advances pos. Malformed input yields the
// byte's value and advances by one, so a loop over any bytes terminates.
uint32_t decode(std::string_view s, size_t& pos);
void append(std::string& out, uint32_t codepoint);
size_t length(std::string_view s);

// Lower/upper case for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
// Every mapping keeps the encoded length, so the result has the input's size.
uint32_t to_lower(uint32_t c);
uint32_t to_upper(uint32_t c);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

}  // namespace pf_utf8
}  // namespace PG50
