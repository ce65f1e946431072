// Small helpers shared by the tests.
#pragma once

#include <cstddef>
#include <string>

namespace hoe_test {

// A new empty folder under $TMPDIR (or /tmp).
std::string MakeTempDir(const std::string& prefix);
// Writes text to a file, creating its folders.
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
// Opens the folder to every user, and lets every user through the folders
// above it inside $TMPDIR: a test's copy that runs as another user (nobody,
// where the tests run as root) reaches the files there by their own rights.
void OpenToOtherUsers(const std::string& folder);
// How often part occurs in text (overlapping occurrences count).
size_t CountOf(const std::string& text, const std::string& part);
// Whether an engine's output says, after the line, that what it saved so far
// is on the disk ("Saves written"): a data folder broken from then on fails
// only the saves still to come.
bool SavesWrittenAfter(const std::string& output, const std::string& line);

// Changes the working folder for the scope's lifetime.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::string m_previous;
};

// A temporary folder made the working folder for the scope; removed after.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    const std::string& Path() const { return m_path; }
    // Writes a file relative to the folder.
    void Write(const std::string& relative, const std::string& text) const;

private:
    std::string m_path;
    ScopedChdir* m_chdir = nullptr;
};

// Sets (or, with a null value, removes) an environment variable for the
// scope's lifetime; the old value comes back after.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

}  // namespace hoe_test
