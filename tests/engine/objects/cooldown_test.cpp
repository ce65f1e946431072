// The cooldown counter: its target and charge, the enabling that follows a
// full charge, the value text, and the charged and empty parts it draws.
#include "objects/cooldown.h"

#include <cmath>

#include "engine/objects/widget_test_util.h"
#include "scene/graphics.h"

namespace hoe_test {
namespace {

using GUI::cCooldown;

class Cooldown : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        Picture("c/charged.png", 40, 20, 0xFF00FF00u);
        Picture("c/empty.png", 40, 20, 0xFF808080u);
        Picture("c/badge.png", 8, 8);
    }
    // A cooldown with the attributes, the looks (hover and pressed left out
    // unless asked for) and a value text.
    std::unique_ptr<cObject> Make(const std::string& attributes, bool empty = true) {
        const std::string looks = std::string("<graphics source='c/charged.png'/><graphics source='c/charged.png'/>"
                                              "<graphics source='c/charged.png'/>") +
                                  (empty ? "<graphics source='c/empty.png'/><graphics source='c/badge.png'/>" : "");
        auto object = Load("<object type='cooldown' name='cd' " + attributes + ">" + looks +
                           Handlers({"OnEnabled", "OnDisabled"}) +
                           "<object name='frame'><object name='value'><graphics type='text' size='12' width='80' "
                           "height='20'/></object></object></object>");
        object->LoadResources();
        return object;
    }
    static std::string Text(cCooldown& cooldown) {
        return std::string(cooldown.GetValueText()->GetShownText());
    }
};

TEST_F(Cooldown, TheTargetIsClampedAndASpeedOfZeroJumps) {
    auto object = Make("");
    cCooldown* cooldown = As<cCooldown>(object.get());
    const struct {
        float target;
        float clamped;
    } cases[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        cooldown->SetTarget(c.target);
        EXPECT_FLOAT_EQ(cooldown->GetTarget(), c.clamped) << c.target;
        EXPECT_FLOAT_EQ(cooldown->GetValue(), c.clamped) << c.target;
        EXPECT_EQ(cooldown->IsEnabled(), c.clamped == 1.0f) << c.target;
    }
    // One event per change of the enabled flag, none for a target that keeps it.
    EXPECT_EQ(Events(cooldown), (std::vector<int32_t>{EventKind::OnDisabled, EventKind::OnEnabled}));
}

TEST_F(Cooldown, ARechargeTakesItsTimeAndEnablesInTheFrameItIsFull) {
    auto object = Make("change_speed='0.1' min_value='0' max_value='60' format_string='%.0f s of %d'");
    cCooldown* cooldown = As<cCooldown>(object.get());
    cooldown->SetTarget(0.0f);
    EXPECT_TRUE(cooldown->IsEnabled()) << "the charge only leaves 1 at the next frame";
    cooldown->Update(20.0f);
    EXPECT_FLOAT_EQ(cooldown->GetValue(), 0.0f) << "never past the target";
    EXPECT_FALSE(cooldown->IsEnabled());
    EXPECT_EQ(Text(*cooldown), "0 s of 60");
    cooldown->Update(0.0f);
    EXPECT_EQ(cooldown->GetState(), cCooldown::kDisabled) << "the looks follow at the next frame";

    host.runs.clear();
    cooldown->SetTarget(1.0f);
    for (int second = 1; second <= 10; ++second) {
        cooldown->Update(1.0f);
        EXPECT_EQ(cooldown->IsEnabled(), second == 10) << second;
        if (second == 5) {
            EXPECT_EQ(Text(*cooldown), "30 s of 60");
        }
    }
    EXPECT_FLOAT_EQ(cooldown->GetValue(), 1.0f);
    EXPECT_EQ(Events(cooldown), (std::vector<int32_t>{EventKind::OnEnabled}));
    cooldown->Update(0.0f);
    EXPECT_EQ(cooldown->GetState(), cCooldown::kNormal);
}

TEST_F(Cooldown, WithoutAutoEnablingTheChargeLeavesTheEnabledFlagAlone) {
    auto object = Make("auto_enabling='false'");
    cCooldown* cooldown = As<cCooldown>(object.get());
    cooldown->SetTarget(0.0f);
    EXPECT_TRUE(cooldown->IsEnabled());
    cooldown->SetEnabled(false, false);
    cooldown->SetTarget(1.0f);
    cooldown->Update(0.1f);
    EXPECT_FALSE(cooldown->IsEnabled());
}

TEST_F(Cooldown, TheValueTextTakesOnlyNumberFormats) {
    const struct {
        const char* format;
        const char* half;  // at half charge, from 0 to 60
    } cases[] = {{"%.0f", "30"}, {"%d", "60"}, {"%5.1f%%", " 30.0%"}, {"%s left", "%s left"}, {"%n", "%n"}};
    for (const auto& c : cases) {
        auto object = Make(std::string("max_value='60' format_string='") + c.format + "'");
        cCooldown* cooldown = As<cCooldown>(object.get());
        cooldown->SetTarget(0.5f);
        PG50::pfDebugCaptureBegin();
        cooldown->Update(0.0f);
        cooldown->Update(0.0f);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(Text(*cooldown), c.half) << c.format;
        EXPECT_EQ(CountOf(debug, "shown as it stands"), c.format[1] == 's' || c.format[1] == 'n' ? 1u : 0u)
            << c.format << debug;
    }
    // A maximum below the minimum is raised to it.
    auto object = Make("min_value='10' max_value='5'");
    EXPECT_EQ(As<cCooldown>(object.get())->GetMaxValue(), 10);
}

// The parts drawn while it recharges, as (left, top, width, height) on the
// screen: the charged look from the start, the empty look over the rest, then
// what lies on top whole.
TEST_F(Cooldown, RechargingDrawsTheChargedAndEmptyPartsInPlace) {
    const auto quads = [this](cObject& object) {
        dev->Clear();
        object.Draw();
        std::vector<PG50::TRect> rects;
        for (const auto& draw : dev->draws) {
            const auto& v = draw.vertices;
            rects.emplace_back(int32_t(std::lround(v[0].pos.x)), int32_t(std::lround(v[0].pos.y)),
                               int32_t(std::lround(v[2].pos.x)), int32_t(std::lround(v[2].pos.y)));
        }
        return rects;
    };
    const struct {
        const char* attributes;
        float charge;
        bool empty;
        std::vector<PG50::TRect> drawn;
    } cases[] = {
        // At 0 the charged look keeps one pixel; the empty look is whole.
        {"", 0.0f, true, {{100, 50, 101, 70}, {100, 50, 140, 70}, {100, 50, 108, 58}}},
        {"", 0.25f, true, {{100, 50, 111, 70}, {110, 50, 140, 70}, {100, 50, 108, 58}}},
        {"halign='false'", 0.5f, true, {{100, 50, 140, 61}, {100, 60, 140, 70}, {100, 50, 108, 58}}},
        // Without the empty look only the charged part is drawn.
        {"", 0.5f, false, {{100, 50, 121, 70}}},
        // Charged, it is drawn as any object: the looks that are visible.
        {"", 1.0f, true, {{100, 50, 140, 70}, {100, 50, 108, 58}}},
    };
    for (const auto& c : cases) {
        auto object = Make(c.attributes, c.empty);
        object->SetPosition(PG50::TVec2(100.0f, 50.0f));
        cCooldown* cooldown = As<cCooldown>(object.get());
        cooldown->SetTarget(c.charge);
        cooldown->Update(0.0f);
        std::vector<PG50::TRect> drawn = quads(*object);
        // The value text (a child, drawn last) is not what this is about.
        if (!drawn.empty() && dev->draws.size() > c.drawn.size()) drawn.resize(c.drawn.size());
        EXPECT_EQ(drawn, c.drawn) << c.attributes << " " << c.charge;
    }
}

}  // namespace
}  // namespace hoe_test
