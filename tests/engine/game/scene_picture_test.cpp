// The scene's picture on a wide screen: the location and what the pointer
// carries over it (a piece of the scene, an item) are drawn within the
// picture the location's root draws, never over the bare sides of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "gl/recording_device.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/play_state.h"
#include "support/png_writer.h"

namespace {

using hoe_test::FrameTest;

void Picture(const std::string& path, uint32_t w, uint32_t h) {
    hoe_test::WritePng(path, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF806040u));
}

// A 1366 x 768 screen showing the 1024 x 768 game at 1 : 1, 171 pixels
// from its left edge; the room's own picture is 1024 x 768, a piece of it
// and a coin lie on it.
class ScenePicture : public FrameTest {
protected:
    static constexpr int kOffset = 171;

    ScenePicture() {
        device = new PG50::gl::TRecordingDevice(1366, 768);
        PG50::TRenderer::CreateInstance(std::unique_ptr<PG50::TRenderDevice>(device));
        Picture("room.png", 1024, 768);
        Picture("piece.png", 40, 40);
        Picture("coin.png", 32, 32);
        EnterRoom(
            "<graphics source='room.png'/>"
            "<object name='piece'><graphics source='piece.png'/></object>"
            "<object name='coin'><transform><position x='250' y='500'/></transform>"
            "<graphics name='coin' source='coin.png'/></object>");
    }
    ~ScenePicture() override { PG50::TRenderer::DestroyInstance(); }

    // The play screen's picture as the screen matrix puts it on the screen.
    void Draw() {
        device->Clear();
        PG50::TRenderer* r = PG50::TRenderer::GetInstance();
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        PG50::TMat4 screen = PG50::TMat4::Identity();
        screen.m[12] = float(kOffset);
        r->SetWorldMatrix(screen);
        DrawCurrentLocation(controller);
        controller->Draw(true);
        r->SetWorldMatrix(PG50::TMat4::Identity());
        r->End2d();
        r->EndDraw(true);
    }
    // The screen columns the draws of a texture reach, within their scissor;
    // empty (left > right) when none is drawn.
    std::pair<int, int> Columns(const PG50::TTexture* texture) const {
        int left = 1 << 30, right = -(1 << 30);
        for (const auto& draw : device->draws) {
            if (draw.state.texture != texture || draw.vertices.empty()) continue;
            float low = draw.vertices.front().pos.x, high = low;
            for (const auto& v : draw.vertices) {
                low = std::min(low, v.pos.x);
                high = std::max(high, v.pos.x);
            }
            left = std::min(left, std::max(int(std::floor(low)), draw.state.scissor.left));
            right = std::max(right, std::min(int(std::ceil(high)), draw.state.scissor.right));
        }
        return {left, right};
    }
    const PG50::TTexture* TextureOf(const std::string& object) {
        return Find(object)->GetGraphics().front()->GetTexture().get();
    }

    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(ScenePicture, WhatThePointerCarriesStaysWithinThePicture) {
    struct stCase {
        const char* what;
        const char* drawn;  // the object whose picture follows the pointer
    } cases[] = {{"a piece of the scene", "piece"}, {"an item", "coin"}};
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.drawn) == "piece") {
            controller->SetCursorObject(Find("piece"), 0.0f, false, nullptr, false, true, nullptr);
        } else {
            controller->SetCursorObject(nullptr, 0.0f, false, nullptr, false, false, nullptr);
            controller->SelectItem(Find("coin")->GetGraphics().front(), false);
        }
        // Out in the left bar: nothing of it there, nor of the scene.
        MoveTo(-60, 300);
        Frames(3);
        ASSERT_NO_FATAL_FAILURE(Draw());
        for (const auto& draw : device->draws) EXPECT_GE(draw.state.scissor.left, kOffset);
        const auto [barLeft, barRight] = Columns(TextureOf(c.drawn));
        EXPECT_TRUE(barLeft >= barRight || barLeft >= kOffset) << barLeft << " .. " << barRight;

        // Half over the picture's edge: cut at it. Inside: whole.
        MoveTo(0, 300);
        Frames(3);
        ASSERT_NO_FATAL_FAILURE(Draw());
        EXPECT_EQ(Columns(TextureOf(c.drawn)).first, kOffset);
        MoveTo(300, 300);
        Frames(3);
        ASSERT_NO_FATAL_FAILURE(Draw());
        const auto [left, right] = Columns(TextureOf(c.drawn));
        EXPECT_GT(left, kOffset + 200);
        EXPECT_LT(right, kOffset + 400);
    }
}

// The picture's frame moves with the scene's root (a slide brings the next
// room in from the side, its picture with it), but a zoom of the
// whole scene (an exit's auto-zoom) stays within the frame: the zoomed room
// never spreads over the bare sides.
TEST_F(ScenePicture, TheFrameFollowsASlideButNotAZoom) {
    cObject* root = controller->GetCurrentLocationRoot();
    ASSERT_NE(root, nullptr);
    const PG50::TVec2 centre(500.0f, 400.0f);
    struct stCase {
        const char* what;
        PG50::TVec2 position, pivot, scale;
        PG50::TRect frame;
    } cases[] = {
        {"at rest", {0, 0}, {0, 0}, {1, 1}, {0, 0, 1024, 768}},
        {"slid in halfway from the right", {512, 0}, {0, 0}, {1, 1}, {0, 0, 1536, 768}},
        {"zoomed twice towards an exit", centre, centre, {2, 2}, {0, 0, 1024, 768}},
        {"zoomed out", centre, centre, {0.5f, 0.5f}, {0, 0, 1024, 768}},
        {"zoomed and moved aside", {centre.x - 200, centre.y}, centre, {2, 2}, {-200, 0, 1024, 768}},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        root->SetPivot(c.pivot);
        root->SetPosition(c.position);
        root->SetScale(c.scale);
        const PG50::TRect frame = controller->GetScenePictureArea();
        EXPECT_NEAR(frame.left, c.frame.left, 1);
        EXPECT_NEAR(frame.top, c.frame.top, 1);
        EXPECT_NEAR(frame.right, c.frame.right, 1);
        EXPECT_NEAR(frame.bottom, c.frame.bottom, 1);
    }
    // What the screen shows of the zoomed room: none of it in the sides.
    root->SetPivot(centre);
    root->SetPosition(centre);
    root->SetScale(PG50::TVec2(2.0f, 2.0f));
    ASSERT_NO_FATAL_FAILURE(Draw());
    const auto [left, right] = Columns(TextureOf("piece"));
    EXPECT_GE(left, kOffset);
    const PG50::TTexture* room = root->GetGraphics().front()->GetTexture().get();
    const auto [roomLeft, roomRight] = Columns(room);
    EXPECT_EQ(roomLeft, kOffset);
    EXPECT_EQ(roomRight, kOffset + 1024);
}

// A room that draws nothing of its own (its background hidden here) is not
// clipped: where its picture is cannot be told.
TEST_F(ScenePicture, ARoomWithoutAPictureOfItsOwnIsNotClipped) {
    controller->GetCurrentLocationRoot()->GetGraphics().front()->SetVisible(false, 0.0f);
    EXPECT_EQ(controller->GetScenePictureArea(), PG50::TRect());
    controller->SetCursorObject(Find("piece"), 0.0f, false, nullptr, false, true, nullptr);
    MoveTo(-60, 300);
    Frames(3);
    ASSERT_NO_FATAL_FAILURE(Draw());
    EXPECT_LT(Columns(TextureOf("piece")).first, kOffset);
}

}  // namespace
