// The engine's folders form layers: a file includes only its own folder and
// the folders below it. This test reads every file under engine/ and
// platform/ and names each include that reaches up, sideways or out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Bottom to top. A folder may include itself and every folder before it.
constexpr std::array<std::string_view, 12> kLayers = {
    "platform", "core",   "media", "script", "scene",     "objects",
    "aids",     "game",   "states", "hog",   "minigames", "app",
};

// The subfolders of platform/, one layer together; engine code names them
// directly ("pg50/math.h").
constexpr std::array<std::string_view, 5> kPlatformFolders = {"pg50", "gl", "fmod", "desktop", "particles"};

std::optional<size_t> LayerRank(std::string_view folder) {
    auto it = std::find(kLayers.begin(), kLayers.end(), folder);
    if (it == kLayers.end()) return std::nullopt;
    return size_t(it - kLayers.begin());
}

bool IsPlatformFolder(std::string_view folder) {
    return std::find(kPlatformFolders.begin(), kPlatformFolders.end(), folder) != kPlatformFolders.end();
}

// The layer of a file, given by its path relative to the source root:
// "platform" for anything under platform/, the first folder under engine/
// otherwise; empty for a file directly in engine/ (or anywhere else).
std::string FileLayer(std::string_view file) {
    if (file.starts_with("platform/")) return "platform";
    if (!file.starts_with("engine/")) return std::string();
    file.remove_prefix(7);
    const size_t slash = file.find('/');
    return slash == std::string_view::npos ? std::string() : std::string(file.substr(0, slash));
}

// The path of an include line, in "..." or <...> form: '#' and "include"
// after optional blanks. Anything else (a commented include among them) is
// no include.
std::optional<std::string> IncludedPath(std::string_view line) {
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skipBlanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const char close = line.front() == '"' ? '"' : '>';
    line.remove_prefix(1);
    const size_t end = line.find(close);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, end));
}

bool HasDotDot(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Why a line of a file breaks the layers; nothing when it is no include or
// the include is allowed.
std::optional<std::string> LayerFault(std::string_view file, std::string_view line) {
    const std::optional<std::string> included = IncludedPath(line);
    if (!included) return std::nullopt;
    const std::string own = FileLayer(file);
    if (own.empty()) return "the file is in no layer folder";
    const std::optional<size_t> ownRank = LayerRank(own);
    if (!ownRank) return "the file's folder " + own + "/ is not a layer";
    if (HasDotDot(*included)) return "the path climbs with ..";
    const size_t slash = included->find('/');
    if (slash == std::string::npos) return std::nullopt;  // a bare name: the file's own folder
    const std::string first = included->substr(0, slash);
    const std::string target = IsPlatformFolder(first) ? std::string("platform") : first;
    const std::optional<size_t> targetRank = LayerRank(target);
    if (!targetRank) return std::nullopt;  // a system or library header
    if (*targetRank > *ownRank) return own + "/ includes " + target + "/, which is above it";
    return std::nullopt;
}

TEST(Layers, VerdictsOnMadeUpLines) {
    struct stCase {
        const char* file;
        const char* line;
        bool allowed;
    };
    const stCase cases[] = {
        // Down the order, and within one folder.
        {"engine/scene/object.cpp", "#include \"core/xml_document.h\"", true},
        {"engine/scene/object.cpp", "#include \"scene/graphics.h\"", true},
        {"engine/app/main.cpp", "#include \"states/play_state.h\"", true},
        {"engine/objects/button.cpp", "#include \"pg50/math.h\"", true},
        {"engine/core/geometry.cpp", "#include <particles/effect.h>", true},
        // Platform subfolders are free among themselves.
        {"platform/gl/gl_device.cpp", "#include \"pg50/renderer.h\"", true},
        {"platform/pg50/renderer.cpp", "#include \"gl/gl_device.h\"", true},
        // Bare names, system and library headers.
        {"engine/game/game_state.cpp", "#include \"local_callback.h\"", true},
        {"engine/media/sound_manager.cpp", "#include <vector>", true},
        {"engine/media/fmod_sound.cpp", "#include <SDL2/SDL.h>", true},
        {"engine/core/xml_document.h", "#include <tinyxml.h>", true},
        // Not includes at all.
        {"engine/core/geometry.cpp", "// #include \"app/application.h\"", true},
        {"engine/core/geometry.cpp", "/* #include \"app/application.h\" */", true},
        {"engine/core/geometry.cpp", "#pragma once", true},
        {"engine/core/geometry.cpp", "const char* s = \"#include \\\"app/application.h\\\"\";", true},
        // Up the order, in both forms and with blanks.
        {"engine/scene/object.cpp", "#include \"game/game_controller.h\"", false},
        {"engine/scene/object.cpp", "  #  include <states/cutscene.h>", false},
        {"engine/script/event.cpp", "\t#include \"scene/object.h\"", false},
        {"engine/game/game_state.cpp", "#include \"states/play_state.h\"", false},
        {"engine/minigames/fifteen.cpp", "#include \"app/application.h\"", false},
        {"engine/core/profile_store.cpp", "#include \"media/sound_manager.h\"", false},
        // Platform is the lowest layer.
        {"platform/pg50/debug.cpp", "#include \"core/geometry.h\"", false},
        // A path that climbs, a file outside every layer folder, a folder
        // that is no layer.
        {"engine/scene/object.cpp", "#include \"../app/application.h\"", false},
        {"engine/scene/object.cpp", "#include \"scene/../app/application.h\"", false},
        {"engine/main.cpp", "#include \"core/geometry.h\"", false},
        {"engine/tools/helper.cpp", "#include \"core/geometry.h\"", false},
    };
    for (const stCase& c : cases) {
        const std::optional<std::string> fault = LayerFault(c.file, c.line);
        EXPECT_EQ(!fault.has_value(), c.allowed) << c.file << ": " << c.line << " -> " << fault.value_or("allowed");
    }
}

TEST(Layers, EveryIncludeOfTheEngineAndThePlatformKeepsTheOrder) {
    namespace fs = std::filesystem;
    const fs::path root(HOE_SOURCE_DIR);
    std::vector<std::string> faults;
    size_t filesRead = 0;
    for (const char* top : {"engine", "platform"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file()) continue;
            const std::string file = entry.path().lexically_relative(root).generic_string();
            ++filesRead;
            const std::string own = FileLayer(file);
            if (own.empty() || !LayerRank(own)) {
                faults.push_back(file + ": the file is in no layer folder");
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (const std::optional<std::string> fault = LayerFault(file, line)) {
                    faults.push_back(file + ":" + std::to_string(number) + ": " + line + "  (" + *fault + ")");
                }
            }
        }
    }
    EXPECT_GT(filesRead, 100u);
    std::string report;
    for (const std::string& fault : faults) report += fault + "\n";
    EXPECT_TRUE(faults.empty()) << report;
}

}  // namespace
