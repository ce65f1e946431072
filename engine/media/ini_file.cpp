/*
 * Reads an ini file and its includes into one flat list of sections, then walks it with a cursor.
 * LoadFile and ReadLine call each other: an include line loads the other file on the spot, and
 * both append to the same last section, so a section opened in an included file stays open for the
 * lines after the include.
 */
#include "media/ini_file.h"

#include "media/text_lines.h"
#include "pg50/debug.h"
#include "pg50/file.h"

cIniFile::cIniFile(const std::string& fileName) {
    std::vector<std::string> chain;
    m_sectionOpen = false;
    LoadFile(fileName, chain);
    // The cursor starts on the first section, so its pairs can be read without FindSection.
    m_section = 0;
}

void cIniFile::LoadFile(const std::string& fileName, std::vector<std::string>& includeChain) {
    // Repeated includes multiply: a few small files that include each other
    // over and over would expand to millions of lines.
    const bool included = !includeChain.empty();
    if (included && m_includesCut) return;
    // A file already open higher up would include itself without end; skipping
    // it ends the cycle while a repeated, non-nested include still works.
    const std::string resolved = PG50::TFile::ResolvePath(fileName);
    for (const std::string& open : includeChain) {
        if (open == resolved) {
            PG50::pfWriteDbg("cIniFile: \"%s\" includes itself; skipped", fileName.c_str());
            return;
        }
    }
    // Counted after the cycle check, so a skipped self-include uses up nothing. Include 1000 is
    // still followed; number 1001 sets the cut, and lines read before it stay.
    if (included && ++m_includes > kMaxIncludes) {
        PG50::pfWriteDbg("cIniFile: more than %zu includes; \"%s\" and the rest skipped", kMaxIncludes,
                         fileName.c_str());
        m_includesCut = true;
        return;
    }
    cTextLines lines(fileName);
    // The size is asked of the file already read, so the include that crosses the bound is loaded
    // but none of its lines are parsed.
    if (included && m_bytesRead + lines.GetSize() > size_t(cTextLines::kMaxFileSize)) {
        PG50::pfWriteDbg("cIniFile: includes read more than %ld bytes; \"%s\" and the rest skipped",
                         cTextLines::kMaxFileSize, fileName.c_str());
        m_includesCut = true;
        return;
    }
    m_bytesRead += lines.GetSize();
    includeChain.push_back(resolved);
    for (const std::string& line : lines.GetLines()) ReadLine(line, includeChain);
    includeChain.pop_back();
}

void cIniFile::ReadLine(std::string line, std::vector<std::string>& includeChain) {
    if (line.size() > kMaxLineLength) line.resize(kMaxLineLength);
    size_t pos = 0;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size() || line[pos] == ';') return;

    // Handled before the test for an open section, so an include may stand at the top of a file
    // and bring in the first section.
    if (line.compare(pos, 8, "#include") == 0) {
        const size_t open = line.find('"', pos + 8);
        if (open == std::string::npos) return;
        const size_t close = line.find('"', open + 1);
        if (close == std::string::npos) return;
        LoadFile(line.substr(open + 1, close - open - 1), includeChain);
        return;
    }
    if (line[pos] == '[') {
        const size_t end = line.find(']', pos + 1);
        stSection section;
        section.name = line.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1);
        m_sections.push_back(std::move(section));
        m_sectionOpen = true;
        return;
    }
    if (!m_sectionOpen || m_sections.empty()) return;

    // For "width = 640 ; px" the key is "width" and the value is "640 ": leading spaces and '='
    // are skipped, the space before ';' is kept.
    const size_t keyEnd = line.find_first_of(" =", pos);
    std::string key = line.substr(pos, keyEnd == std::string::npos ? std::string::npos : keyEnd - pos);
    size_t valueStart = keyEnd == std::string::npos ? line.size() : keyEnd;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '=')) ++valueStart;
    const size_t valueEnd = line.find(';', valueStart);
    std::string value = line.substr(valueStart, valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    m_sections.back().pairs.emplace_back(std::move(key), std::move(value));
}

bool cIniFile::FindSection(const std::string& name) {
    // Rewound even when the name is not found. Of several sections sharing a name only the first
    // is selected; their pairs are not merged.
    m_key = 0;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        if (m_sections[i].name == name) {
            m_section = i;
            return true;
        }
    }
    m_section = m_sections.size();
    return false;
}

bool cIniFile::AtEnd() const {
    return m_section >= m_sections.size() || m_key >= m_sections[m_section].pairs.size();
}

std::string cIniFile::GetKey() const {
    return AtEnd() ? std::string() : m_sections[m_section].pairs[m_key].first;
}

std::string cIniFile::GetValue() const {
    return AtEnd() ? std::string() : m_sections[m_section].pairs[m_key].second;
}
