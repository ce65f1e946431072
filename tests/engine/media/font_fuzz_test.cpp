// Damaged font descriptions and markup: every mutation must load, lay out and
// draw without a fault (the sanitizers watch), and layout must end.
#include <gtest/gtest.h>

#include <memory>
#include <cstdio>
#include <random>
#include <string>

#include "engine/media/font_fixture.h"
#include "gl/recording_device.h"
#include "media/font_manager.h"
#include "media/text_graphic.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "support/test_util.h"

namespace {

// Makes one to six random edits to its own copy of the text, stopping early if a deletion empties
// it, since the position is taken modulo the size.
std::string Mutate(std::string s, std::mt19937& rng) {
    // Pieces are tags, separators and numbers that mean something to the parsers, so an edit can
    // reach deeper than random bytes would. A piece may have at most 11 characters plus its ending
    // zero.
    static const char kPieces[][12] = {"<font", "</font>", ">", "\"", "<br/>", "=", " ", "\r\n", "-99999999",
                                       "#include", "[", "]", ";", ",", "65536", "99999999999"};
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const size_t at = rng() % s.size();
        // Overwrites a byte, deletes up to 8, inserts a piece, or repeats up to 15 bytes of the
        // text itself. erase and substr stop at the end of the string, so the lengths need no
        // check.
        switch (rng() % 4) {
            case 0: s[at] = char(rng() % 256); break;
            case 1: s.erase(at, 1 + rng() % 8); break;
            case 2: s.insert(at, kPieces[rng() % std::size(kPieces)]); break;
            default: s.insert(at, s.substr(rng() % s.size(), rng() % 16)); break;
        }
    }
    return s;
}

TEST(FontFuzz, DamagedDescriptionsAndMarkupNeverFault) {
    hoe_test::TempWorkDir dir;
    PG50::pfDebugSetQuiet(true);
    auto device = std::make_unique<PG50::gl::TRecordingDevice>(300, 200);
    // The renderer takes over the device below; this plain pointer stays usable until
    // DestroyInstance.
    PG50::gl::TRecordingDevice* dev = device.get();
    PG50::TRenderer::CreateInstance(std::move(device));
    font_fixture::WriteTestFont("fonts/base", 25.0f);
    const std::string fnt = hoe_test::ReadFile("assets/fonts/base.fnt");
    const std::string xml =
        "<font><info size=\"10\" padding=\"1,2,3,4\" spacing=\"1,1\"/><common lineHeight=\"12\" base=\"10\" "
        "pages=\"1\"/><pages><page id=\"0\" file=\"base.bmp\"/></pages><chars><char id=\"97\" x=\"0\" y=\"0\" "
        "width=\"8\" height=\"10\" xadvance=\"10\"/></chars><kernings><kerning first=\"97\" second=\"97\" "
        "amount=\"4\"/></kernings></font>";
    // The description includes its own file, so unless an edit breaks that line, the reader also
    // meets an include of a file that is still open.
    const std::string ini = "[General]\n[Charlist]\n61=0 0 8 10 0 0\n5F=8 0 8 10 0 0\n#include \"fonts/f.ini\"\n"
                            "[KerningPairs]\nk=61 61 2\n";
    const std::string markup =
        "a <font face=\"fonts/f\" size=\"20\" color=\"FF00FFFF\" underline=\"true\">aa <font bold=\"true\">a_a"
        "</font></font><br/>aaaa aaa";

    // The fixed seed repeats the same sequence on each run, so a failing iteration can be reached
    // again.
    std::mt19937 rng(1234);
    for (int i = 0; i < 300; ++i) {
        // The manager keeps the fonts it has loaded; without this, "fonts/f" would not be read
        // again after the first iteration.
        cFontManager::GetInstance().Clear();
        dir.Write("assets/fonts/f.fnt", "");
        dir.Write("assets/fonts/f.xml", "");
        dir.Write("assets/fonts/f.ini", "");
        switch (i % 3) {
            case 0: dir.Write("assets/fonts/f.fnt", Mutate(fnt, rng)); break;
            case 1: dir.Write("assets/fonts/f.xml", Mutate(xml, rng)); break;
            default: dir.Write("assets/fonts/f.ini", Mutate(ini, rng)); break;
        }
        // Leaves the damaged form as the one to be found. The manager looks for .xml, then .fnt,
        // then .ini, so a leftover file of an earlier form could hide it; the empty .ini may stay,
        // as it comes last.
        if (i % 3 != 0) std::remove("assets/fonts/f.fnt");
        if (i % 3 != 1) std::remove("assets/fonts/f.xml");
        // The markup is damaged as well, while the default face stays intact. At a width of 60 and
        // an advance of 10, the text also has to wrap.
        std::unique_ptr<cTextGraphic> t(
            CreateTextGraphic(Mutate(markup, rng), 60, 100, int(rng() % 16), "fonts/base", 10, PG50::TColor()));
        t->Measure(1.5f);
        t->Draw(PG50::TVec2(5, 5), 0, 1.0f, 1.0f);
        // Empties the recording, so it does not grow over 300 iterations.
        dev->Clear();
    }
    // Lets go of the fonts and their page textures while the renderer still exists.
    cFontManager::GetInstance().Clear();
    PG50::TRenderer::DestroyInstance();
    PG50::pfDebugSetQuiet(false);
}

}  // namespace
