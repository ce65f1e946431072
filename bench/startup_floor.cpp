// The floor under the demo's start-up: what any program showing the demo
// must do at least. It opens the window and GL context the run loop opens
// (1024 x 768), decodes every picture of the demo's assets and uploads it to
// the device, then draws one frame (the largest picture over a black screen)
// and presents it. bench/startup_run.sh times it beside the engine's start-up
// to the main menu and reports their ratio.
// Usage: startup_floor <demo folder>
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

using namespace PG50;

namespace {

bool IsPicture(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <demo folder>\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("assets", ec))
        if (entry.is_regular_file() && IsPicture(entry.path())) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());

    SDL_Init(0);
    if (!gl::PrepareGL()) return 1;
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

    pictures.clear();
    largest.reset();
    TRenderer::DestroyInstance();
    SDL_DestroyWindow(window);
    return 0;
}
