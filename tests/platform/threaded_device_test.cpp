// The render device on a thread of its own: calls reach the device in the
// order made, answers come back, and the GL device draws the same pixels
// through it as when called directly.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/recording_device.h"
#include "gl/threaded_device.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

using namespace PG50;

namespace {

std::vector<TTransformedLitVert> Triangle(float x) {
    std::vector<TTransformedLitVert> v(3);
    v[0].pos = TVec3(x, 0, 0);
    v[1].pos = TVec3(x + 4, 0, 0);
    v[2].pos = TVec3(x, 4, 0);
    return v;
}

// Returns once the device's thread has run everything handed to it (a read
// of the screen is answered there), so the device can be looked at.
void Settle(gl::TThreadedDevice& device) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    device.ReadScreen(pixels, w, h);
}

struct stCountingDevice : gl::TRecordingDevice {
    using TRecordingDevice::TRecordingDevice;
    void LetKeptStorageGo() override { ++letGo; }
    int letGo = 0;
};

TEST(ThreadedDeviceTest, CallsReachTheDeviceInOrderAndAnswersComeBack) {
    auto recording = std::make_unique<stCountingDevice>(64, 48);
    stCountingDevice* inner = recording.get();
    gl::TThreadedDevice device(std::move(recording), {});
    const uint32_t indices[3] = {0, 1, 2};
    stDeviceDrawState state;
    state.scissor = TRect(0, 0, 64, 48);

    ASSERT_TRUE(device.BeginFrame());
    int w = 0, h = 0;
    device.GetScreenSize(w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    const uint32_t texture = device.CreateTexture(2, 2);
    ASSERT_NE(texture, 0u);
    const uint32_t uploaded[4] = {1, 2, 3, 4};
    device.UploadTexture(texture, uploaded, 2, 2);
    ASSERT_TRUE(device.SetTarget(texture));
    device.Fill(texture, TRect(0, 0, 1, 1), TColor32(0xFFFF0000u));
    device.DrawTriangles(state, Triangle(1).data(), 3, indices, 3);
    ASSERT_TRUE(device.SetTarget(0));
    device.DrawTriangles(state, Triangle(7).data(), 3, indices, 3);
    // Read back after the fill recorded before it.
    uint32_t read[4] = {};
    ASSERT_TRUE(device.DownloadTexture(texture, read, 2, 2));
    EXPECT_EQ(read[0], 0xFFFF0000u);
    EXPECT_EQ(read[3], 4u);
    device.EndFrame(true);
    device.WaitForFrames();
    EXPECT_FALSE(device.SetTarget(999)) << "no such texture";

    Settle(device);
    ASSERT_EQ(inner->draws.size(), 2u);
    EXPECT_EQ(inner->draws[0].target, texture);
    EXPECT_EQ(inner->draws[0].vertices[1].pos.x, 5.0f);
    EXPECT_EQ(inner->draws[1].target, 0u);
    EXPECT_EQ(inner->draws[1].vertices[0].pos.x, 7.0f);
    EXPECT_EQ(inner->framesBegun, 1);
    EXPECT_EQ(inner->framesPresented, 1);

    inner->failTargets = true;
    EXPECT_FALSE(device.SetTarget(device.CreateTexture(2, 2))) << "a texture's first use as a target is asked";
    EXPECT_TRUE(device.SetTarget(texture)) << "a known target is recorded";
    // The scene's change is waited for, with the texture's end recorded before it:
    // the caller hands the heap back next.
    device.DestroyTexture(texture);
    device.LetKeptStorageGo();
    EXPECT_EQ(inner->letGo, 1);
    EXPECT_FALSE(inner->DownloadTexture(texture, read, 2, 2));
}

TEST(ThreadedDeviceTest, AFrameBeginsOnlyWhenTheScreenHasASizeAndTheDeviceCouldBegin) {
    auto recording = std::make_unique<gl::TRecordingDevice>(64, 48);
    gl::TRecordingDevice* inner = recording.get();
    int width = 64;
    gl::TThreadedDevice::stHooks hooks;
    hooks.screenSize = [&width](int& w, int& h) {
        w = width;
        h = 48;
    };
    gl::TThreadedDevice device(std::move(recording), hooks);

    ASSERT_TRUE(device.BeginFrame());
    device.EndFrame(true);
    width = 0;
    EXPECT_FALSE(device.BeginFrame());
    width = 32;
    Settle(device);
    inner->failFrames = true;
    // Recorded ahead: the device's last frame began.
    ASSERT_TRUE(device.BeginFrame());
    int w = 0, h = 0;
    device.GetScreenSize(w, h);
    EXPECT_EQ(w, 32);
    device.EndFrame(true);
    device.WaitForFrames();
    Settle(device);
    // The refusal is now known: the next frame is asked for while the caller waits.
    EXPECT_FALSE(device.BeginFrame());
    inner->failFrames = false;
    EXPECT_TRUE(device.BeginFrame());
    device.EndFrame(true);
    device.WaitForFrames();
    Settle(device);
    EXPECT_EQ(inner->framesBegun, 2);
    EXPECT_EQ(inner->framesPresented, 2);
}

// The window's display gone (the X server ended): the device, whose every
// call may reach the window system, is asked nothing more, not even to be
// destroyed, and whatever the caller waits for is answered all the same. The
// device's thread swapped, synced and asked the window's size on the broken
// connection.
TEST(ThreadedDeviceTest, NothingIsAskedOfTheDeviceOnceItsWindowIsLost) {
    struct stWatchedDevice : gl::TRecordingDevice {
        using TRecordingDevice::TRecordingDevice;
        ~stWatchedDevice() override { *destroyed = true; }
        bool* destroyed = nullptr;
    };
    bool destroyed = false;
    auto recording = std::make_unique<stWatchedDevice>(64, 48);
    stWatchedDevice* inner = recording.get();
    inner->destroyed = &destroyed;
    std::atomic<bool> lost{false};
    gl::TThreadedDevice::stHooks hooks;
    hooks.screenSize = [](int& w, int& h) {
        w = 64;
        h = 48;
    };
    hooks.lost = [&lost] { return lost.load(); };
    const auto triangle = Triangle(2);
    const uint32_t indices[3] = {0, 1, 2};
    stDeviceDrawState state;
    state.scissor = TRect(0, 0, 64, 48);
    {
        gl::TThreadedDevice device(std::move(recording), hooks);
        const auto frame = [&] {
            ASSERT_TRUE(device.BeginFrame());
            device.DrawTriangles(state, triangle.data(), 3, indices, 3);
            device.EndFrame(true);
            device.WaitForFrames();
        };
        ASSERT_NO_FATAL_FAILURE(frame());
        Settle(device);
        ASSERT_EQ(inner->framesPresented, 1);
        lost = true;
        ASSERT_NO_FATAL_FAILURE(frame());
        ASSERT_NO_FATAL_FAILURE(frame());
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_FALSE(device.ReadScreen(pixels, w, h));
        device.LetKeptStorageGo();
    }
    EXPECT_EQ(inner->framesBegun, 1);
    EXPECT_EQ(inner->framesPresented, 1);
    EXPECT_EQ(inner->draws.size(), 1u);
    EXPECT_FALSE(destroyed) << "the device was destroyed on a lost display";
    delete inner;
}

TEST(ThreadedDeviceTest, TexturesAreMadeAndFilledWithGivenPixelsWithoutWaiting) {
    auto recording = std::make_unique<gl::TRecordingDevice>(64, 48);
    gl::TRecordingDevice* inner = recording.get();
    gl::TThreadedDevice::stHooks hooks;
    hooks.screenSize = [](int& w, int& h) {
        w = 64;
        h = 48;
    };
    gl::TThreadedDevice device(std::move(recording), hooks);
    const uint32_t indices[3] = {0, 1, 2};
    stDeviceDrawState state;
    state.scissor = TRect(0, 0, 64, 48);

    EXPECT_EQ(device.CreateTexture(0, 4), 0u);
    ASSERT_TRUE(device.BeginFrame());
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 3; ++i) {
        handles.push_back(device.CreateTexture(2, 2));
        device.GiveTexturePixels(handles.back(), TPixels(4, 0xFF000000u | i), 2, 2);
        state.textureHandle = handles.back();
        device.DrawTriangles(state, Triangle(float(i)).data(), 3, indices, 3);
    }
    device.EndFrame(true);
    device.WaitForFrames();
    EXPECT_EQ(device.Waits(), 0u);
    EXPECT_EQ(handles, (std::vector<uint32_t>{1, 2, 3}));

    uint32_t read[4] = {};
    ASSERT_TRUE(device.DownloadTexture(handles[2], read, 2, 2));
    EXPECT_EQ(read[3], 0xFF000002u);
    EXPECT_EQ(device.Waits(), 1u);
    ASSERT_EQ(inner->draws.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NE(inner->draws[i].state.textureHandle, 0u);
}

// A few frames through the renderer: a picture uploaded anew each frame and
// moved, a render target filled and drawn, a translucent rectangle; the
// screen read after each frame.
std::vector<std::vector<uint32_t>> DrawFrames(std::unique_ptr<TRenderDevice> device) {
    TRenderer* r = TRenderer::CreateInstance(std::move(device));
    std::vector<std::vector<uint32_t>> screens;
    {
        TTextureRef picture = TTexture::Create(8, 8, true, 0);
        TTextureRef target = TTexture::Create(8, 8, true, TTexture::kTypeRenderTarget);
        for (int frame = 0; frame < 4; ++frame) {
            uint32_t pitch = 0;
            if (uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite)) {
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) p[y * pitch + x] = 0xFF000000u | uint32_t(frame * 60 + x * 8 + y);
                picture->Unlock();
            }
            EXPECT_TRUE(r->BeginRenderTarget(target));
            EXPECT_TRUE(r->Begin2d());
            r->FillRect(TRect(0, 0, 8, 8), TColor(0, 0, frame * 0.25f, 1));
            r->End2d();
            EXPECT_TRUE(r->EndRenderTarget());
            EXPECT_TRUE(r->BeginDraw());
            EXPECT_TRUE(r->Begin2d());
            r->FillRect(TRect(0, 0, 64, 48), TColor(0.1f, 0.1f, 0.1f, 1));
            TDrawParams params;
            params.matrix = TMat3::Translation(float(4 + frame * 3), 4);
            picture->Draw(params);
            params.matrix = TMat3::Translation(40, 20);
            target->Draw(params);
            r->FillRect(TRect(30, 10, 50, 30), TColor(1, 0, 0, 0.5f));
            r->End2d();
            r->EndDraw(true);
            r->WaitForDevice();
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            EXPECT_TRUE(r->ReadScreen(pixels, w, h));
            EXPECT_EQ(w, 64);
            EXPECT_EQ(h, 48);
            screens.push_back(std::move(pixels));
        }
    }
    TRenderer::DestroyInstance();
    return screens;
}

// The GL device on a thread of its own, as the run loop makes it; attach runs
// first on that thread.
std::unique_ptr<gl::TThreadedDevice> Threaded(std::unique_ptr<gl::TGLDevice> glDevice,
                                              std::function<void()> attach = {}) {
    gl::TGLContext* context = glDevice->GetContext();
    SDL_Window* window = context->GetWindow();
    context->Release();
    gl::TThreadedDevice::stHooks hooks;
    hooks.attach = [context, attach] {
        if (attach) attach();
        context->MakeCurrent();
    };
    hooks.screenSize = [window](int& w, int& h) { SDL_GL_GetDrawableSize(window, &w, &h); };
    hooks.frameSize = [context](int w, int h) { context->HoldDrawableSize(w, h); };
    return std::make_unique<gl::TThreadedDevice>(std::move(glDevice), std::move(hooks));
}

TEST(ThreadedDeviceTest, TheGLDeviceDrawsTheSamePixelsOnItsOwnThread) {
    auto direct = gl::TGLDevice::Create(gl::TGLContext::CreateOffscreen(64, 48));
    ASSERT_TRUE(direct) << "no GL context on this video driver";
    const auto expected = DrawFrames(std::move(direct));

    auto glDevice = gl::TGLDevice::Create(gl::TGLContext::CreateOffscreen(64, 48));
    ASSERT_TRUE(glDevice);
    const auto threaded = DrawFrames(Threaded(std::move(glDevice)));

    ASSERT_EQ(threaded.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(std::count(expected[i].begin(), expected[i].end(), expected[i][0]), ptrdiff_t(expected[i].size()));
        EXPECT_TRUE(threaded[i] == expected[i]);
    }
}

TEST(ThreadedDeviceTest, AFrameKeepsTheSizeItWasBegunAtWhenTheWindowChangesMeanwhile) {
    auto glDevice = gl::TGLDevice::Create(gl::TGLContext::CreateOffscreen(64, 48));
    ASSERT_TRUE(glDevice) << "no GL context on this video driver";
    SDL_Window* window = glDevice->GetContext()->GetWindow();
    // The device's thread starts only once the window has changed.
    std::promise<void> resized;
    std::shared_future<void> go = resized.get_future().share();
    auto device = Threaded(std::move(glDevice), [go] { go.wait(); });

    ASSERT_TRUE(device->BeginFrame());
    device->Fill(0, TRect(0, 0, 64, 48), TColor32(0xFFFF0000u));
    device->EndFrame(true);
    SDL_SetWindowSize(window, 96, 72);
    resized.set_value();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(device->ReadScreen(pixels, w, h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFF0000u), ptrdiff_t(64 * 48));
}

}  // namespace
