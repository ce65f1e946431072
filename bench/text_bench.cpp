// Rich text on the demo's bitmap fonts: a marked-up paragraph of about 2,000
// characters laid out (SetText) and drawn (Draw) on the recording device and
// on the offscreen GL device. The "per_char" counter is the time for one
// character. BM_LongTextFrame is one frame's draw of a text of 1,000 to
// 1,000,000 characters in an 800-pixel box on the 1024 x 768 screen, as
// words that wrap (words:1) or one word on one line (words:0): only what the
// screen shows is drawn ("drawn" glyphs), so its time does not grow with the
// length.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/recording_device.h"
#include "media/font_manager.h"
#include "media/text_graphic.h"
#include "pg50/renderer.h"

namespace {

std::string Paragraph() {
    const std::string sentence =
        "The <font color=\"FF4040FF\">quick</font> brown <font face=\"fonts/serif\" size=\"28\">fox</font> jumps "
        "over the <font underline=\"true\">lazy</font> dog, <font bold=\"true\" color=\"40FF40FF\">again</font> "
        "and <font size=\"18\">again</font>. ";
    std::string text;
    while (true) {
        text += sentence;
        std::unique_ptr<cTextGraphic> probe(CreateTextGraphic(text, 800, 600, 0, "fonts/sans", 24, PG50::TColor()));
        size_t chars = 0;
        for (const auto& line : probe->GetLines()) chars += line.length_u();
        if (chars >= 2000) return text;
    }
}

size_t CountChars(const cTextGraphic& t) {
    size_t chars = 0;
    for (const auto& line : t.GetLines()) chars += line.length_u();
    return chars;
}

void InDemo() {
    static bool done = [] { return chdir(HOE_SOURCE_DIR "/demo") == 0; }();
    (void)done;
}

void PerChar(benchmark::State& state, size_t chars) {
    state.counters["chars"] = double(chars);
    state.counters["per_char"] =
        benchmark::Counter(double(chars), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TextLayout(benchmark::State& state) {
    InDemo();
    const std::string text = Paragraph();
    std::unique_ptr<cTextGraphic> t(CreateTextGraphic("", 800, 600, 0, "fonts/sans", 24, PG50::TColor()));
    for (auto _ : state) t->SetText(text);
    PerChar(state, CountChars(*t));
}
BENCHMARK(BM_TextLayout);

void BM_TextDrawRecording(benchmark::State& state) {
    InDemo();
    auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
    PG50::gl::TRecordingDevice* dev = device.get();
    PG50::TRenderer::CreateInstance(std::move(device));
    std::unique_ptr<cTextGraphic> t(CreateTextGraphic(Paragraph(), 800, 600, 1, "fonts/sans", 24, PG50::TColor()));
    for (auto _ : state) {
        dev->Clear();
        t->Draw(PG50::TVec2(10, 10), 0, 1.0f, 1.0f);
    }
    PerChar(state, CountChars(*t));
    t.reset();
    PG50::TRenderer::DestroyInstance();
}
BENCHMARK(BM_TextDrawRecording);

void BM_TextDrawGL(benchmark::State& state) {
    InDemo();
    setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
    auto context = PG50::gl::TGLContext::CreateOffscreen(1024, 768);
    if (!context) {
        state.SkipWithError("no GL context");
        return;
    }
    PG50::TRenderer* r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));
    std::unique_ptr<cTextGraphic> t(CreateTextGraphic(Paragraph(), 800, 600, 1, "fonts/sans", 24, PG50::TColor()));
    for (auto _ : state) {
        r->BeginDraw();
        r->Begin2d();
        t->Draw(PG50::TVec2(10, 10), 0, 1.0f, 1.0f);
        r->End2d();
        r->EndDraw(false);
    }
    PerChar(state, CountChars(*t));
    t.reset();
    PG50::TRenderer::DestroyInstance();
}
BENCHMARK(BM_TextDrawGL);

void BM_LongTextFrame(benchmark::State& state) {
    InDemo();
    const size_t length = size_t(state.range(0));
    const bool words = state.range(1) != 0;
    std::string text;
    text.reserve(length);
    while (text.size() < length) text += words && text.size() % 8 == 7 ? ' ' : char('a' + text.size() % 26);
    auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
    PG50::gl::TRecordingDevice* dev = device.get();
    PG50::TRenderer::CreateInstance(std::move(device));
    std::unique_ptr<cTextGraphic> t(CreateTextGraphic(text, 800, 600, 0, "fonts/sans", 24, PG50::TColor()));
    // The first draw after a change places the glyphs; frames after it are timed.
    t->Draw(PG50::TVec2(10, 10), 0, 1.0f, 1.0f);
    for (auto _ : state) {
        dev->Clear();
        t->Draw(PG50::TVec2(10, 10), 0, 1.0f, 1.0f);
    }
    state.counters["drawn"] = double(dev->draws.size());
    state.counters["lines"] = double(t->GetLines().size());
    t.reset();
    PG50::TRenderer::DestroyInstance();
}
BENCHMARK(BM_LongTextFrame)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"chars", "words"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
