// The documents folder and the plain file operations the extras export with.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"

namespace fs = std::filesystem;

namespace PG50::desktop {

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset; otherwise the paths built from it would start at the root, as
    // "/Documents".
    return home && *home ? std::string(home) : std::string();
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: "$HOME/..." or an absolute path,
// in double quotes. Empty when the file or the line is missing or malformed.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config;
    // Only an absolute XDG_CONFIG_HOME counts: a relative one would be read
    // from whichever folder the game was started in.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else if (!home.empty()) {
        config = home + "/.config";
    } else {
        return std::string();
    }
    // A missing file needs no check of its own: the first getline fails and the function ends with
    // the empty string.
    std::ifstream file(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(file, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // The key must stand first after any blanks, so a line commented out with '#' does not
        // match.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        // The first line with the key decides: when its value is malformed the search ends here,
        // and the caller falls back to its default.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string();
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return std::string();
            // 5 is the length of "$HOME": with a home of /home/user, "$HOME/Papers/" becomes
            // /home/user/Papers/, and the loop below takes the last '/' off.
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/') return std::string();
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value;
    }
    return std::string();
}

}  // namespace

std::string GetDocumentsFolder() {
    const std::string home = Home();
    std::string folder = DocumentsFromUserDirs(home);
    if (folder.empty()) {
        if (home.empty()) return std::string();
        folder = home + "/Documents";
    }
    // The result is not looked at: the path is returned even where the folder could not be made.
    CreateFolder(folder);
    return folder;
}

std::string GetDocumentsGameFolder() {
    const std::string documents = GetDocumentsFolder();
    if (documents.empty()) return std::string();
    std::string game = TPlatform::GetConfig(TPlatform::kGameName, "");
    std::replace(game.begin(), game.end(), '/', '_');
    std::replace(game.begin(), game.end(), '\\', '_');
    // Either name would pass the replacements above and lead to the documents folder itself or its
    // parent.
    if (game == "." || game == "..") game = "_";
    return game.empty() ? documents : documents + "/" + game;
}

bool CreateFolder(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also answers false for a folder that already exists, so the answer comes
    // from looking at the path afterwards.
    return fs::is_directory(path, ec);
}

bool CopyFileOver(const std::string& source, const std::string& destination) {
    const std::string from = TFile::ResolvePath(source);
    const std::string to = TFile::ResolveOwnPath(destination);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return false;
    // Written beside the destination first, so a failed copy leaves an
    // earlier export whole.
    const std::string partial = to + ".part";
    // Overwriting lets the copy go ahead over a ".part" file left by an interrupted one.
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        pfWriteDbg("CopyFile: %s -> %s: %s", from.c_str(), to.c_str(), ec.message().c_str());
        // This call sets ec anew, so the message has to be written before it.
        fs::remove(partial, ec);
        return false;
    }
    // Both names are in one folder, so the rename replaces the destination in a single step.
    fs::rename(partial, to, ec);
    TFile::ForgetLookups();
    if (ec) {
        pfWriteDbg("CopyFile: %s -> %s: %s", from.c_str(), to.c_str(), ec.message().c_str());
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

bool DeleteFileAt(const std::string& path) {
    std::error_code ec;
    // remove gives false both for a missing file and on an error, so ec needs no look.
    const bool removed = fs::remove(TFile::ResolvePath(path), ec);
    TFile::ForgetLookups();
    return removed;
}

}  // namespace PG50::desktop
