// cTextLines: the lines of a text file, read at once through the framework's
// file access. Carriage returns and line feeds both end a line and a run of
// them ends one line, so empty lines vanish; only a line end at the very start
// of the file gives an empty first line. A file that cannot be opened has no
// lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class cTextLines {
public:
    // Files above this size are not read (they have no lines).
    static constexpr long kMaxFileSize = 16 * 1024 * 1024;

    explicit cTextLines(const std::string& fileName);

    size_t GetCount() const { return m_lines.size(); }
    // Bytes read from the file, line ends included.
    size_t GetSize() const { return m_size; }
    const std::vector<std::string>& GetLines() const { return m_lines; }

    // Cursor over the lines.
    void First() { m_cursor = 0; }
    bool AtEnd() const { return m_cursor >= m_lines.size(); }
    void Next() { if (m_cursor < m_lines.size()) ++m_cursor; }
    // The line under the cursor; empty past the end.
    const std::string& Get() const;

private:
    std::vector<std::string> m_lines;
    size_t m_size = 0;
    size_t m_cursor = 0;
};
