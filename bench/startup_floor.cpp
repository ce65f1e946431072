// The floor under the demo's start-up: what any program showing the demo's
// first menu frame must do at least. It opens the window and GL context the
// run loop opens (1024 x 768), decodes each picture the engine decoded on its
// way to that frame (the list its picture report gave, each file once) and
// uploads it to the device, then draws one frame (the largest picture over a
// black screen) and presents it. bench/startup_run.sh times it beside the
// engine's start-up to the main menu and reports their ratio.
// Usage: startup_floor <demo folder> <picture list>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

using namespace PG50;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <demo folder> <picture list>\n", argv[0]);
        return 2;
    }
    // Paths in the list are as the engine named them, from the demo folder.
    std::ifstream list(argv[2]);
    if (!list) {
        std::fprintf(stderr, "no picture list %s\n", argv[2]);
        return 2;
    }
    std::vector<std::string> files;
    std::set<std::string> seen;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && seen.insert(line).second) files.push_back(line);
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }

    SDL_Init(0);
    // The driver set up as the engine's run loop sets it (its device draws
    // on a thread of its own), though this one frame is drawn here.
    if (!gl::PrepareGL(true)) return 1;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return 1;
    auto device = gl::TGLDevice::Create(gl::TGLContext::CreateForWindow(window));
    if (!device) return 1;
    TRenderer* renderer = TRenderer::CreateInstance(std::move(device));

    std::vector<TTextureRef> pictures;
    TTextureRef largest;
    for (const std::string& file : files) {
        TTextureRef t = TTexture::Get(file);
        if (!t || !t->IsLoaded()) continue;
        if (!largest || t->GetWidth() * t->GetHeight() > largest->GetWidth() * largest->GetHeight()) largest = t;
        pictures.push_back(t);
    }

    renderer->BeginDraw();
    renderer->Begin2d();
    renderer->FillRect(TRect(0, 0, 1024, 768), TColor(0, 0, 0, 1));
    // Each picture goes to the device as it is drawn; clipped to nothing, only
    // the largest one is drawn for real.
    renderer->SetClippingRectangle(TRect());
    TDrawParams params;
    for (const TTextureRef& t : pictures) t->Draw(params);
    renderer->SetClippingRectangle(TRect(0, 0, 1024, 768));
    if (largest) largest->Draw(params);
    renderer->End2d();
    renderer->EndDraw(true);
    std::printf("%zu pictures decoded and uploaded\n", pictures.size());
    const size_t missing = files.size() - pictures.size();

    pictures.clear();
    largest.reset();
    TRenderer::DestroyInstance();
    SDL_DestroyWindow(window);
    if (missing > 0) std::fprintf(stderr, "%zu of the listed pictures did not load\n", missing);
    return missing > 0 ? 1 : 0;
}
