/*
 * Gives tests disposable folders, plain file access, searches in an engine's output, and
 * process-wide changes that undo themselves. The scope classes record the old working folder or
 * variable when built and put it back when destroyed, so nested ones must end in reverse order.
 * TempWorkDir joins MakeTempDir and ScopedChdir, so a test can use relative paths in a folder of
 * its own.
 */
#include "support/test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace hoe_test {

std::string MakeTempDir(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    return std::string(buf.data());
}

void WriteFile(const std::string& path, const std::string& text) {
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void OpenToOtherUsers(const std::string& folder) {
    fs::permissions(folder, fs::perms::all);
    const char* top = std::getenv("TMPDIR");
    // Walks up from the parent while the path still begins with $TMPDIR; execute permission alone
    // lets others pass through without listing a folder.
    for (fs::path up = fs::path(folder).parent_path(); top && up.string().rfind(top, 0) == 0; up = up.parent_path())
        fs::permissions(up, fs::perms::others_exec, fs::perm_options::add);
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Stepping on by one character finds overlaps: "aa" occurs twice in "aaa", at 0 and 1.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool SavesWrittenAfter(const std::string& output, const std::string& line) {
    const size_t at = output.find(line);
    return at != std::string::npos && output.find("Saves written", at + line.size()) != std::string::npos;
}

ScopedChdir::ScopedChdir(const std::string& dir) : m_previous(fs::current_path().string()) {
    fs::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ec;
    fs::current_path(m_previous, ec);
}

TempWorkDir::TempWorkDir() : m_path(MakeTempDir("hoe-work-")) {
    m_chdir = new ScopedChdir(m_path);
}

TempWorkDir::~TempWorkDir() {
    // Leaves the folder before it is deleted, so the process does not stand in a removed one.
    delete m_chdir;
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void TempWorkDir::Write(const std::string& relative, const std::string& text) const {
    WriteFile(m_path + "/" + relative, text);
}

ScopedEnv::ScopedEnv(const std::string& name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name.c_str())) {
        m_hadOld = true;
        // Copied, as the setenv or unsetenv below may invalidate getenv's pointer.
        m_old = old;
    }
    if (value)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (m_hadOld)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

}  // namespace hoe_test
