// The end-to-end tests' shared helpers and fixture (demo_run.h).
#include "e2e/demo_run.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/xml.h"

namespace hoe_e2e {

// Converting to ARGB8888 fixes the channel order whatever format the file has, so callers can
// shift by 16, 8 and 0. A point outside the picture also gives 0, the same answer as a failed
// load. The file is decoded anew on each call.
uint32_t PixelAt(const std::string& path, int x, int y) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return 0;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    uint32_t pixel = 0;
    // The pitch counts bytes and may exceed four times the width, so the row is stepped to on a
    // byte pointer before the cast to 32-bit pixels.
    if (x >= 0 && y >= 0 && x < argb->w && y < argb->h)
        pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
    SDL_FreeSurface(argb);
    return pixel;
}

int CountPixels(const std::string& shot, int x0, int y0, int x1, int y1, bool (*kind)(int r, int g, int b)) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    // SDL_FreeSurface takes null, so a failed load needs no branch of its own here.
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    int count = 0;
    // Clamping both ends clips a rectangle that sticks out of the picture; an empty or reversed
    // one counts nothing.
    for (int y = std::max(y0, 0); y < std::min(y1, argb->h); ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = std::max(x0, 0); x < std::min(x1, argb->w); ++x) {
            const uint32_t pixel = row[x];
            if (kind(int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF))) ++count;
        }
    }
    SDL_FreeSurface(argb);
    return count;
}

// Alpha is left out. The channels become int before the subtraction, since an unsigned difference
// would wrap: 0xFFC8BE96 against 0xFFD2BE90 gives max(10, 0, 6) = 10.
int ChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {16, 8, 0}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// Each search starts past the end of the match before it, so a part listed twice must occur twice.
// Other text may stand between the parts, and an empty list succeeds.
testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        if (found == std::string::npos) return testing::AssertionFailure() << "\"" << part << "\" not found in order";
        at = found + part.size();
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ShowsPicture(const std::string& shot, const std::string& picture, int x, int y, int left,
                                      int top) {
    const uint32_t want = PixelAt(HOE_SOURCE_DIR "/demo/assets/graphics/" + picture, x, y);
    const uint32_t seen = PixelAt(shot, left + x, top + y);
    // This also catches a picture that did not load, as PixelAt then answers 0, whose alpha is 0.
    if (want >> 24 != 0xFFu) return testing::AssertionFailure() << picture << " is not opaque there";
    // Each colour channel may be off by up to 6; the shot's alpha is not compared.
    for (int shift : {16, 8, 0})
        if (std::abs(int((seen >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 6)
            return testing::AssertionFailure() << picture << " not shown at (" << left + x << ", " << top + y
                                               << "): " << std::hex << seen << ", not " << want;
    return testing::AssertionSuccess();
}

// The checks are non-fatal, so one call reports every bad phrase it finds. Phrases are matched
// anywhere in the output, so a new engine message that merely contains one, such as "refused",
// fails the runs that print it.
void EngineRun::ExpectClean(const stRun& run) const {
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The demo's own saves always read back whole: no stored value is refused;
    // nothing a start writes reads as a fault when none is there; and nothing
    // asks for the controller after it is gone.
    for (const char* bad : {"runtime error", "Sanitizer", "cannot be opened", "refused", "is not used",
                            "nothing in it is used", "damaged", "duplicated object",
                            "cProfileStore: no current profile", "there is no game controller"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
}

// The names are set before the store is loaded because the database is named by them. A failed
// ASSERT leaves only this function: the profile is then not saved, but the caller goes on.
void MakeDemoProfile() {
    PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "0.1");
    cProfileStore store;
    store.Load();
    ASSERT_TRUE(store.CreateUser("tester"));
    store.Save();
}

void EngineRun::CellsLitByTheClip(const std::string& input, const std::vector<std::string>& lines,
                                  std::vector<int>& lit) {
    // The runs end 16 frames apart, which at the fixed step of 16 ms is 256 ms of play. Both write
    // the same shot file, so each picture must be read before the next run starts.
    for (int frames : {330, 346}) {
        SCOPED_TRACE(frames);
        auto env = OnOwnProfile("videos_" + std::to_string(frames), "hall", frames);
        env["PG50_INPUT"] = input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, lines)) << run.output;
        const std::vector<int> bright = LitClipCells(shot);
        // Exactly one bright cell makes front() valid. A fatal failure returns early and leaves
        // `lit` with fewer than two new entries, so callers should check its size before indexing.
        ASSERT_EQ(bright.size(), 1u) << "the clip is not up";
        lit.push_back(bright.front());
    }
}

std::map<std::string, std::string> EngineRun::OnOwnProfile(const std::string& folder, const std::string& location,
                                                           int frames) const {
    const std::string data = work + "/" + folder;
    // This has to be a named object, alive through MakeDemoProfile, so that the profile is made in
    // the very folder that `env` hands to the engine below.
    const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    MakeDemoProfile();
    auto env = Headless(frames);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = location;
    env["PG50_TEST_MODE"] = "1";
    return env;
}

// ClickAt(24, 500, 400) gives "24 move 500 400; 25 down 500 400; 26 up 500 400;". The closing
// semicolon lets clicks be joined by plain concatenation.
std::string ClickAt(int frame, int x, int y) {
    char text[96];
    std::snprintf(text, sizeof text, "%d move %d %d; %d down %d %d; %d up %d %d;", frame, x, y, frame + 1, x, y,
                  frame + 2, x, y);
    return text;
}

// The points are fixed screen positions and the gaps leave time for each screen to come up, so a
// change to a menu's layout or to a transition's length means changing them here. The last release
// falls on frame 292, ahead of the earliest shot at 330.
std::string ToTheExtrasVideos() {
    return ClickAt(24, 500, 400) + ClickAt(90, 880, 650) + ClickAt(130, 204, 728) + ClickAt(140, 700, 420) +
           ClickAt(200, 828, 32) + ClickAt(220, 512, 506) + ClickAt(270, 930, 42) + ClickAt(290, 930, 582);
}

std::vector<int> LitClipCells(const std::string& shot) {
    const auto near = [](uint32_t pixel, int r, int g, int b, int by) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= by && std::abs(int((pixel >> 8) & 0xFF) - g) <= by &&
               std::abs(int(pixel & 0xFF) - b) <= by;
    };
    std::vector<int> bright;
    for (int cell = 0; cell < 12; ++cell) {
        // Cells count from 0 along the rows, and each is sampled at its middle: cell 0 at (426 +
        // 24, 220 + 24), cell 7 at (450 + 144, 244 + 48) = (594, 292).
        const uint32_t pixel = PixelAt(shot, 450 + 48 * (cell % 4), 244 + 48 * (cell / 4));
        if (near(pixel, 250, 226, 120, 30)) {
            bright.push_back(cell);
        } else {
            // A cell that is neither bright nor dark means something else is on the screen; it
            // fails the test, but the other cells are still read.
            EXPECT_TRUE(near(pixel, 28, 34, 52, 20)) << "cell " << cell << ": " << std::hex << pixel;
        }
    }
    return bright;
}

testing::AssertionResult Ringed(const std::string& path, int x, int y) {
    const uint32_t pixel = PixelAt(path, x, y);
    const int red = int((pixel >> 16) & 0xFF), blue = int(pixel & 0xFF);
    // The limit on red keeps out white and other light pixels, whose blue is high as well. A shot
    // that does not load reads as 0 and fails on blue.
    if (blue > 150 && red < 120) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no ring at (" << x << ", " << y << "): " << std::hex << pixel;
}

// A bool answers 0 or 1. A number stored with a fraction part, even 1.0, is not an int to
// rapidjson and answers -1. The record must be a JSON object, as HasMember requires.
int RecordInt(const rapidjson::Value& record, const char* key) {
    if (!record.HasMember(key)) return -1;
    const rapidjson::Value& value = record[key];
    return value.IsInt() ? value.GetInt() : value.IsBool() ? int(value.GetBool()) : -1;
}

std::string ClickLocationObject(const std::string& location, int frame, const std::string& name) {
    PG50::TiXmlDocument document;
    if (!document.LoadFile(std::string(HOE_SOURCE_DIR "/demo/assets/locations/") + location + ".xml"))
        return std::string();
    const PG50::TiXmlElement* found = nullptr;
    // The lambda takes itself as an argument because it cannot name itself in its own body. The
    // walk goes depth first, a parent before its children, and once `found` is set the loops at
    // all levels stop, so the first match is kept.
    const auto walk = [&](const PG50::TiXmlElement* element, const auto& self) -> void {
        for (const PG50::TiXmlElement* child = element->FirstChildElement("object"); child && !found;
             child = child->NextSiblingElement("object")) {
            const char* own = child->Attribute("name");
            if (own && name == own) found = child;
            self(child, self);
        }
    };
    walk(document.RootElement(), walk);
    // An empty string joins into the input script as no click at all, so a misspelt name shows
    // only in what the test checks afterwards.
    if (!found) return std::string();
    const PG50::TiXmlElement* transform = found->FirstChildElement("transform");
    const PG50::TiXmlElement* position = transform ? transform->FirstChildElement("position") : nullptr;
    const PG50::TiXmlElement* area = found->FirstChildElement("area");
    if (!position || !area) return std::string();
    // A missing attribute counts as 0, and atoi drops any fraction.
    const auto number = [](const PG50::TiXmlElement* element, const char* key) {
        const char* text = element->Attribute(key);
        return text ? std::atoi(text) : 0;
    };
    // The pivot lands on the position.
    const PG50::TiXmlElement* pivot = transform->FirstChildElement("pivot");
    // With position 300, pivot 50, and an area at 10 that is 40 wide, x is 300 - 50 + 10 + 20 =
    // 280.
    const int x = number(position, "x") - (pivot ? number(pivot, "x") : 0) + number(area, "x") + number(area, "w") / 2;
    const int y = number(position, "y") - (pivot ? number(pivot, "y") : 0) + number(area, "y") + number(area, "h") / 2;
    const std::string at = std::to_string(x) + " " + std::to_string(y) + ";";
    return std::to_string(frame) + " move " + at + std::to_string(frame + 1) + " down " + at +
           std::to_string(frame + 2) + " up " + at;
}

void MakeDemoProfileWithFlags(const std::vector<std::string>& flags) {
    MakeDemoProfile();
    // This second store loads the profile that MakeDemoProfile has just saved, so that call must
    // come first. The flags and the "save" value are both written before the final Save.
    cProfileStore store;
    store.Load();
    cSaveArchive archive;
    for (const std::string& flag : flags) archive.PutBool(flag, true);
    ASSERT_TRUE(store.WriteArchive("game_flags", &archive));
    store.GetDatabase()->SetInt("save", 1);
    store.Save();
}

std::vector<std::string> EndingFlags() {
    PG50::TiXmlDocument document;
    if (!document.LoadFile(HOE_SOURCE_DIR "/demo/assets/templates/ending_due.xml")) return {};
    const PG50::TiXmlElement* object = document.RootElement()->FirstChildElement("object");
    for (const PG50::TiXmlElement* event = object ? object->FirstChildElement("event") : nullptr; event;
         event = event->NextSiblingElement("event")) {
        const char* type = event->Attribute("type");
        const PG50::TiXmlElement* condition = event->FirstChildElement("if");
        // The first timer event with an `if` child decides the result; later ones are not looked
        // at.
        if (!type || std::string(type) != "OnTimerEnd" || !condition) continue;
        std::vector<std::string> flags;
        std::string text = condition->Attribute("condition") ? condition->Attribute("condition") : "";
        // The text is cut at each " and ", five characters long: in "a and b" the first cut is at
        // 1 and the next term starts at 6. The last term runs to the end and sets `at` to npos,
        // which ends the loop. Terms are kept as written, with no other operator understood.
        for (size_t at = 0; at != std::string::npos;) {
            const size_t next = text.find(" and ", at);
            flags.push_back(text.substr(at, next == std::string::npos ? next : next - at));
            at = next == std::string::npos ? next : next + 5;
        }
        return flags;
    }
    return {};
}

// The path must not be empty. Three areas from frame 100 press at 101, move at 105 and 145, let go
// at 185 and leave `frame` at 205.
std::string DragChain(int& frame, const std::vector<int>& path) {
    // Areas count from 1, and 55 is half of an area's 110. Area 7 is second in the second row:
    // (212 + 120 + 55, 240 + 140 + 55) = (387, 435).
    const auto centre = [](int area) {
        return " " + std::to_string(212 + 120 * ((area - 1) % 5) + 55) + " " +
               std::to_string(240 + 140 * ((area - 1) / 5) + 55) + ";";
    };
    std::string drag = std::to_string(frame) + " move" + centre(path[0]) + std::to_string(frame + 1) + " down" +
                       centre(path[0]);
    frame += 5;
    for (size_t i = 1; i < path.size(); ++i) {
        drag += std::to_string(frame) + " move" + centre(path[i]);
        frame += 40;
    }
    drag += std::to_string(frame) + " up" + centre(path.back());
    frame += 20;
    return drag;
}

// Cells count from 0 along the rows; 77 and 78 are half a cell. Cell 4 gives (280 + 154 + 77, 140
// + 156 + 78) = (511, 374).
std::pair<int, int> FifteenCell(int cell) {
    return {280 + 154 * (cell % 3) + 77, 140 + 156 * (cell / 3) + 78};
}

std::string RubTheMirror(int& frame) {
    std::string input;
    // Eight rows, y 208 to 432, of 16 moves each advance `frame` by 128. Even rows run from x 388
    // to 628 and odd ones back, so each row starts at the x where the last one ended and the
    // stroke never jumps across.
    for (int y = 208, row = 0; y < 448; y += 32, ++row) {
        for (int k = 0; k < 16; ++k) {
            const int x = row % 2 ? 628 - 16 * k : 388 + 16 * k;
            input += std::to_string(frame++) + " move " + std::to_string(x) + " " + std::to_string(y) + ";";
        }
    }
    return input;
}

std::string BackgroundOf(const std::string& location) {
    PG50::TiXmlDocument document;
    if (!document.LoadFile(HOE_SOURCE_DIR "/demo/assets/locations/" + location + ".xml")) return std::string();
    const PG50::TiXmlElement* root = document.RootElement()->FirstChildElement("object");
    for (const PG50::TiXmlElement* graphics = root ? root->FirstChildElement("graphics") : nullptr; graphics;
         graphics = graphics->NextSiblingElement("graphics")) {
        const char* source = graphics->Attribute("source");
        // Graphics without a source are passed over; the first that has one wins, its path taken
        // relative to the assets folder.
        if (source) return HOE_SOURCE_DIR "/demo/assets/" + std::string(source);
    }
    return std::string();
}

double CoveredShare(const std::string& shot, const std::string& background, int y, int x0, int x1) {
    // The row is copied out because the surfaces are freed before the return. A failed load or a
    // row outside the picture gives an empty vector, which leaves the loop below nothing to count.
    const auto row = [y](const std::string& path) {
        std::vector<uint32_t> pixels;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        if (argb && y >= 0 && y < argb->h) {
            const auto* line =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
            pixels.assign(line, line + argb->w);
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(loaded);
        return pixels;
    };
    const std::vector<uint32_t> seen = row(shot);
    const std::vector<uint32_t> under = row(background);
    int covered = 0, count = 0;
    // Every eighth pixel is compared at the same x in both pictures, so the background must be
    // drawn unscaled from the left edge. A channel difference of up to 24 still counts as
    // background.
    for (int x = x0; x < x1 && size_t(x) < std::min(seen.size(), under.size()); x += 8, ++count)
        if (ChannelDifference(seen[size_t(x)], under[size_t(x)]) > 24) ++covered;
    return count ? double(covered) / count : 0.0;
}

double MessageStripShare(const std::string& shot) {
    constexpr uint32_t kEdge = 0xFFC8BE96u;  // (200, 190, 150)
    int covered = 0, count = 0;
    // This takes 83 samples, x 180 to 836, so the division needs no guard against zero. A shot
    // that does not load reads as 0 throughout, 200 away from the edge's red, and gives a share of
    // 0.
    for (int x = 180; x < 840; x += 8, ++count)
        if (ChannelDifference(PixelAt(shot, x, 68), kEdge) <= 12) ++covered;
    return double(covered) / count;
}

}  // namespace hoe_e2e
