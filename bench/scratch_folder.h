// A folder for a benchmark's own files. The engine opens a file that game
// data names only inside the game's folders (the folder it runs in and the
// user's data folder), so files made straight in /tmp would be refused. The
// user's data folder is pointed, once, at a fresh folder under the system's
// temporary folder, so nothing lands in the real user's data; it is removed
// at exit.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "pg50/file.h"

namespace bench {

inline std::string ScratchFolder(const std::string& name) {
    struct stHome {
        std::string path;
        stHome() {
            std::string pattern = (std::filesystem::temp_directory_path() / "hoe-bench-XXXXXX").string();
            if (mkdtemp(pattern.data())) {
                path = pattern;
                setenv("XDG_DATA_HOME", path.c_str(), 1);
            }
        }
        ~stHome() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static const stHome home;
    const std::string folder = PG50::TFile::UserFolder() + name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

}  // namespace bench
