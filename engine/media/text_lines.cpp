/*
 * The constructor does all the reading and cutting, so the file is needed only there; afterwards a
 * cursor walks the stored strings.
 */
#include "media/text_lines.h"

#include "pg50/debug.h"
#include "pg50/file.h"

cTextLines::cTextLines(const std::string& fileName) {
    PG50::TFile file;
    if (!file.Open(fileName.c_str(), PG50::TFile::kRead)) return;
    const long size = file.Size();
    if (size <= 0) return;
    if (size > kMaxFileSize) {
        PG50::pfWriteDbg("cTextLines: \"%s\" is too large to read", fileName.c_str());
        return;
    }
    std::string data(size_t(size), '\0');
    // A short read shrinks the buffer, so no filler zeros reach the last line.
    data.resize(file.Read(data.data(), data.size()));
    m_size = data.size();

    size_t pos = 0;
    if (!data.empty() && (data[0] == '\r' || data[0] == '\n')) m_lines.emplace_back();
    while (pos < data.size()) {
        while (pos < data.size() && (data[pos] == '\r' || data[pos] == '\n')) ++pos;
        const size_t start = pos;
        while (pos < data.size() && data[pos] != '\r' && data[pos] != '\n') ++pos;
        if (pos > start) m_lines.emplace_back(data, start, pos - start);
    }
}

const std::string& cTextLines::Get() const {
    // Get returns a reference, so the empty string must outlive the call.
    static const std::string kEmpty;
    return AtEnd() ? kEmpty : m_lines[m_cursor];
}
