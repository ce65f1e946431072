// The cellar's word list as a player sees it: the list's bar at the bottom
// names two entries, keeps its last place for the lantern, and the count of
// things left shows while more are left than the list can name.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ChannelDifference;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::EngineRun;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// The list's bar, drawn with its corner at (112, 688), and the boxes on it
// of its three names and of the count, as the interface places them.
constexpr int kBarLeft = 112;
constexpr int kBarTop = 688;
struct stBox {
    const char* name;
    int x, y, w, h;
};
constexpr stBox kNames[] = {{"first name", 58, 20, 220, 40},
                            {"second name", 288, 20, 220, 40},
                            {"last place", 518, 20, 220, 40}};
constexpr stBox kCount = {"count", 738, 20, 60, 40};

SDL_Surface* LoadArgb(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    return argb;
}

uint32_t Pixel(const SDL_Surface* surface, int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch)[x];
}

// How many pixels of the box the shot shows other than the bar's own: the
// letters written there. -1 when a picture does not load.
int Written(const std::string& shot, const stBox& box) {
    SDL_Surface* seen = LoadArgb(shot);
    SDL_Surface* bar = LoadArgb(HOE_SOURCE_DIR "/demo/assets/gui/inventory/bar.png");
    int written = -1;
    if (seen && bar && seen->w >= kBarLeft + bar->w && seen->h >= kBarTop + bar->h) {
        written = 0;
        for (int y = box.y; y < box.y + box.h; ++y) {
            for (int x = box.x; x < box.x + box.w; ++x) {
                if (ChannelDifference(Pixel(seen, kBarLeft + x, kBarTop + y), Pixel(bar, x, y)) > 60) ++written;
            }
        }
    }
    SDL_FreeSurface(seen);
    SDL_FreeSurface(bar);
    return written;
}

// How many pixels of the box are light enough to read on the dark bar.
int Light(const std::string& shot, const stBox& box) {
    return hoe_e2e::CountPixels(shot, kBarLeft + box.x, kBarTop + box.y, kBarLeft + box.x + box.w,
                                kBarTop + box.y + box.h,
                                [](int r, int g, int b) { return r > 170 && g > 150 && b > 120; });
}

// The bottles and the jug found, each slot refilled after its stroke, then
// the bell found while it still waited behind the two named slots: the
// hook, the horseshoe and the unseen lantern are left. The bar names the
// hook and the horseshoe, its last place stays empty, and the count "3"
// shows, light on the dark bar, since three things are left for two names.
TEST_F(EngineRun, DemoCellarListKeepsItsLastPlaceAndCountsWhatItCannotName) {
    MakeDemoProfile();
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    const struct {
        int frame;
        const char* name;
    } finds[] = {{100, "bottle_1"}, {112, "bottle_2"}, {124, "bottle_3"}, {280, "jug"}, {440, "bell"}};
    for (const auto& find : finds) {
        const std::string click = ClickLocationObject("cellar", find.frame, find.name);
        ASSERT_FALSE(click.empty()) << find.name;
        input += click;
    }
    auto env = Headless(520);
    env["PG50_START_LOCATION"] = "cellar";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Play screen: click 0 on bell"), std::string::npos) << run.output;

    EXPECT_GT(Written(shot, kNames[0]), 100) << kNames[0].name;
    EXPECT_GT(Written(shot, kNames[1]), 100) << kNames[1].name;
    EXPECT_EQ(Written(shot, kNames[2]), 0) << "the lantern's place names nothing of the list";
    EXPECT_GT(Written(shot, kCount), 20) << "three things left, two names";
    EXPECT_GT(Light(shot, kCount), 20) << "the count reads as the names do, light on the bar";
}

}  // namespace
