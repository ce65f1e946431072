// cIniFile: a small ini reader. Sections in file order, each a list of
// key/value pairs in file order; ";" starts a comment (a whole line, or the
// rest of a value); `#include "name"` reads another ini file at that point and
// continues the section that is open there.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class cIniFile {
public:
    // Longest line read; the rest of a longer line is dropped.
    static constexpr size_t kMaxLineLength = 1000;
    // Longest value kept; a longer value is cut.
    static constexpr size_t kMaxValueLength = 1023;
    // Most includes followed in one load, nested ones counted. The files read
    // in it also hold no more bytes in all than cTextLines reads of one file.
    // Past either bound the rest of the includes are skipped.
    static constexpr size_t kMaxIncludes = 1000;

    struct stSection {
        std::string name;
        std::vector<std::pair<std::string, std::string>> pairs;
    };

    explicit cIniFile(const std::string& fileName);

    // Moves the section cursor to the first section of exactly that name.
    // When there is none the cursor rests on no section (AtEnd is then true).
    bool FindSection(const std::string& name);

    void FirstKey() { m_key = 0; }
    bool AtEnd() const;
    void NextKey() { if (!AtEnd()) ++m_key; }
    // The pair under the key cursor; empty strings past the end.
    std::string GetKey() const;
    std::string GetValue() const;

    const std::vector<stSection>& GetSections() const { return m_sections; }

private:
    void LoadFile(const std::string& fileName, std::vector<std::string>& includeChain);
    void ReadLine(std::string line, std::vector<std::string>& includeChain);

    std::vector<stSection> m_sections;
    bool m_sectionOpen = false;
    size_t m_includes = 0;       // followed so far
    size_t m_bytesRead = 0;      // of every file read so far
    bool m_includesCut = false;  // the rest of the includes are skipped
    size_t m_section = 0;  // m_sections.size(): none
    size_t m_key = 0;
};
