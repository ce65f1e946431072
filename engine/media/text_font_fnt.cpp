// The text form of the bitmap-font description: "info", "common", "page",
// "char" and "kerning" lines of key=value pairs. Lines and keys are told apart
// by their leading letters, so files of other generators (extra keys, any key
// order, CRLF line ends, quoted names with spaces) load as well.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "media/text_font.h"
#include "pg50/debug.h"
#include "pg50/file.h"

namespace {

// ReadLine still consumes the characters past this limit up to the line end, so the tail of a long
// line is not taken for a line of its own.
constexpr size_t kMaxLine = 511;

struct stPair {
    std::string key;
    // A quoted value keeps its quotes here; LoadFnt strips them with Unquote where it needs the
    // bare text.
    std::string value;
};

// The words after the line's first one, as key=value pairs; a value in double
// quotes runs to the closing quote, any other to the next space.
std::vector<stPair> SplitPairs(const std::string& line) {
    std::vector<stPair> pairs;
    // The line's first word only names its kind, so reading starts at the first space. "char id=65
    // x=10" gives {id, 65} and {x, 10}; a line without a space gives no pairs.
    size_t pos = line.find(' ');
    while (pos != std::string::npos && pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos >= line.size()) break;
        const size_t keyStart = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '=') ++pos;
        stPair pair;
        pair.key = line.substr(keyStart, pos - keyStart);
        if (pos >= line.size() || line[pos] != '=') {
            continue;  // a key without a value is skipped
        }
        ++pos;
        if (pos < line.size() && line[pos] == '"') {
            const size_t close = line.find('"', pos + 1);
            // The end lies one past the closing quote, so the next round starts behind it. Without
            // a closing quote the value takes the rest of the line.
            const size_t end = close == std::string::npos ? line.size() : close + 1;
            pair.value = line.substr(pos, end - pos);
            pos = end;
        } else {
            const size_t start = pos;
            while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
            pair.value = line.substr(start, pos - start);
        }
        // A stray '=' with no key before it is stepped over together with its value, so LoadFnt
        // gets only pairs whose key has a first letter.
        if (!pair.key.empty()) pairs.push_back(std::move(pair));
    }
    return pairs;
}

int32_t ToInt(const std::string& value) {
    // Text without leading digits gives 0, and "12.7" gives 12. Parsing in 64 bits leaves room to
    // clamp: 3000000000 becomes 2147483647 instead of wrapping.
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

float ToFloat(const std::string& value) {
    return std::strtof(value.c_str(), nullptr);
}

std::string Unquote(std::string value) {
    // Each end is handled by itself, so a value that lost its closing quote still loses the
    // opening one. The second check for empty covers a value that was a single quote.
    if (!value.empty() && value.front() == '"') value.erase(0, 1);
    if (!value.empty() && value.back() == '"') value.pop_back();
    return value;
}

// One line of at most kMaxLine characters; the rest of a longer line is
// dropped. False at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    // Tells an empty line, which returns true, from the end of the file. A last line without a
    // line end is still returned.
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kMaxLine) line.push_back(char(c));
    }
    while (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

}  // namespace

// Reads the file line by line and picks a branch by the line's leading letters. The longer words
// are tested first: "common" and "chars" before the lone 'c' of "char", "kernings" before the 'k'
// of "kerning". Lines of other kinds are ignored, and a field no line mentions keeps its value.
bool cTextFont::LoadFnt(const PG50::str& file) {
    const std::string path = PG50::TFile::ResolvePath(std::string(PG50::TFile::kAssetFolder) + file);
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return false;

    glyphs.clear();
    // These outlive the line, so a kerning line that leaves out a key uses the value of the
    // kerning line before it.
    int32_t kernFirst = 0, kernSecond = 0;
    float kernAmount = 0.0f;
    std::string line;
    while (ReadLine(in, line)) {
        if (line.empty()) continue;
        const std::vector<stPair> pairs = SplitPairs(line);
        if (line[0] == 'i') {
            // Several keys here start with 's', so those need two letters to tell them apart;
            // other keys fall through unread.
            for (const stPair& p : pairs) {
                const std::string& k = p.key;
                if (k[0] == 'o') outline = ToInt(p.value);
                else if (k[0] == 'p') SetPadding(p.value);
                else if (k.compare(0, 2, "si") == 0) size = ToInt(p.value);
                else if (k.compare(0, 2, "st") == 0) stretchH = ToFloat(p.value);
                else if (k.compare(0, 2, "sp") == 0) {
                    const std::string& v = p.value;
                    // The number ends at the comma: "1,2" gives x = 1 and, from the text after the
                    // comma, y = 2. Without a comma y stays as it was.
                    spacing.x = ToFloat(v);
                    const size_t comma = v.find(',');
                    if (comma != std::string::npos) spacing.y = ToFloat(v.substr(comma + 1));
                }
            }
        } else if (line.compare(0, 2, "co") == 0) {
            // "blueChnl" must be tested before the single 'b' of "base". "pages" and "packed"
            // differ at the third letter, "scaleW" and "scaleH" at the sixth.
            for (const stPair& p : pairs) {
                const std::string& k = p.key;
                if (k[0] == 'a') alphaChnl = ToInt(p.value);
                else if (k.compare(0, 2, "bl") == 0) blueChnl = ToInt(p.value);
                else if (k[0] == 'b') base = ToFloat(p.value);
                else if (k[0] == 'g') greenChnl = ToInt(p.value);
                else if (k[0] == 'l') lineHeight = ToFloat(p.value);
                else if (k[0] == 'p' && k.size() > 2 && k[2] == 'g') pages = ToInt(p.value);
                else if (k[0] == 'p') packed = ToInt(p.value);
                else if (k[0] == 'r') redChnl = ToInt(p.value);
                else if (k[0] == 's' && k.size() > 5 && k[5] == 'W') scale.x = ToFloat(p.value);
                else if (k[0] == 's') scale.y = ToFloat(p.value);
            }
        } else if (line.compare(0, 5, "chars") == 0) {
            // The count is not needed.
        } else if (line[0] == 'c') {
            stGlyph glyph;
            bool hasId = false;
            // Position and size are gathered first and joined after the loop, because the right
            // and bottom edges need both and the keys may come in any order.
            int32_t id = 0, x = 0, y = 0, width = 0, height = 0;
            for (const stPair& p : pairs) {
                const std::string& k = p.key;
                if (k[0] == 'i') {
                    // Each line is a fresh glyph, so keys may come in any order.
                    id = ToInt(p.value);
                    hasId = true;
                } else if (k == "x") x = ToInt(p.value);
                else if (k.compare(0, 2, "xo") == 0) glyph.xoffset = ToFloat(p.value);
                else if (k[0] == 'x') glyph.xadvance = ToFloat(p.value);
                else if (k.compare(0, 2, "yo") == 0) glyph.yoffset = ToFloat(p.value);
                else if (k[0] == 'y') y = ToInt(p.value);
                else if (k[0] == 'w') width = ToInt(p.value);
                else if (k[0] == 'h') height = ToInt(p.value);
                else if (k[0] == 'p') glyph.page = ToInt(p.value);
                else if (k[0] == 'c') glyph.chnl = ToInt(p.value);
            }
            // Without a code there is no place in the map for the glyph.
            if (!hasId) continue;
            glyph.SetRect(x, y, width, height);
            // The code is cut to its low 16 bits, so an id of -1 is stored as 65535. emplace keeps
            // the entry that is already there when a code repeats.
            glyphs.emplace(uint16_t(id), std::move(glyph));
        } else if (line.compare(0, 8, "kernings") == 0) {
            // The count is not needed.
        } else if (line[0] == 'k') {
            for (const stPair& p : pairs) {
                if (p.key[0] == 'f') kernFirst = ToInt(p.value);
                else if (p.key[0] == 's') kernSecond = ToInt(p.value);
                else if (p.key[0] == 'a') kernAmount = ToFloat(p.value);
            }
            // The pair first=65 second=86 amount=-2 sets kerning[65] of glyph 86 to -2. A second
            // character without a glyph gets an empty one, and a repeated pair overwrites the
            // amount.
            glyphs[uint16_t(kernSecond)].kerning[uint16_t(kernFirst)] = kernAmount;
        } else if (line[0] == 'p') {
            for (const stPair& p : pairs) {
                if (p.key[0] != 'f') continue;
                // Stops before the texture is requested, so a description cannot make the font
                // hold more than kMaxPages of them. Reading goes on with the next line.
                if (pageTextures.size() >= size_t(kMaxPages)) {
                    PG50::pfWriteDbg("cTextFont: \"%s\" has too many pages", file.c_str());
                    break;
                }
                // Textures are stored in the order of the page lines; the page's id is not read.
                // The folder comes from the font's name, so that must be set before this call.
                pageTextures.push_back(PG50::TTexture::Get(FolderOfName() + Unquote(p.value)));
            }
        }
    }
    std::fclose(in);
    return true;
}
