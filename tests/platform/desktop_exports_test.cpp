// What the extras export with: the documents folder, copies, the wallpaper
// setter, the local date and pictures saved from textures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "desktop/desktop.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"
#include "support/test_util.h"

using namespace PG50;
using hoe_test::ScopedEnv;

namespace {

// The export helpers run against a temporary work folder and environment variables scoped to a
// case, and their results are checked on disk. In test mode a wallpaper is only recorded; with
// that mode off, a real setter program is started. The records and the platform's settings outlive
// a test, so the fixture clears both. The texture test also needs a renderer, which it creates and
// destroys itself.
class DesktopExports : public testing::Test {
protected:
    void SetUp() override { TPlatform::ResetForTests(); }
    void TearDown() override {
        TPlatform::ResetForTests();
        desktop::ClearRecords();
    }
};

TEST_F(DesktopExports, DocumentsFolderFollowsTheUserDirsFileElseHome) {
    hoe_test::TempWorkDir dir;
    const std::string home = dir.Path() + "/home";
    // HOME and XDG_CONFIG_HOME both point into the temporary folder, so the real user's settings
    // are not read and no folder is made in the real home.
    ScopedEnv homeEnv("HOME", home.c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.Path() + "/config").c_str());
    struct stCase {
        std::string userDirs;  // empty: no file
        std::string expected;
    };
    // In order: no file gives the default, "$HOME" is expanded, a trailing slash is dropped, and a
    // value that is not an absolute path falls back to the default.
    const stCase cases[] = {
        {"", home + "/Documents"},
        {"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers"},
        {"XDG_DOCUMENTS_DIR=\"" + dir.Path() + "/docs/\"\n", dir.Path() + "/docs"},
        {"XDG_DOCUMENTS_DIR=relative\n", home + "/Documents"},
    };
    for (const stCase& c : cases) {
        // Takes away the file of the case before, so that an empty userDirs really means no file.
        std::filesystem::remove_all(dir.Path() + "/config");
        if (!c.userDirs.empty()) hoe_test::WriteFile(dir.Path() + "/config/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(desktop::GetDocumentsFolder(), c.expected) << c.userDirs;
        // Nothing in the test makes this folder, so the call itself has to create it.
        EXPECT_TRUE(std::filesystem::is_directory(c.expected));
    }
    // Both kinds of slash become "_", so the game's name stays one folder instead of nesting. The
    // last case above left the default folder in force.
    TPlatform::SetConfig(TPlatform::kGameName, "Tales/of\\Tarn");
    EXPECT_EQ(desktop::GetDocumentsGameFolder(), home + "/Documents/Tales_of_Tarn");
}

// A relative XDG_CONFIG_HOME (a "~" the shell left as it was) is passed over
// for ~/.config: the folder the game was started from says nothing.
TEST_F(DesktopExports, ARelativeConfigHomeIsPassedOverForTheHomeFolder) {
    hoe_test::TempWorkDir dir;
    const std::string home = dir.Path() + "/home";
    ScopedEnv homeEnv("HOME", home.c_str());
    // This file would be found if the relative path were followed from the work folder, and the
    // result would then end in "FromWorkFolder".
    hoe_test::WriteFile("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/FromWorkFolder\"\n");
    hoe_test::WriteFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    for (const char* relative : {"config", "./config"}) {
        ScopedEnv config("XDG_CONFIG_HOME", relative);
        EXPECT_EQ(desktop::GetDocumentsFolder(), home + "/Papers") << relative;
    }
}

TEST_F(DesktopExports, CopyReplacesTheDestinationByteForByteAndKeepsItOnFailure) {
    hoe_test::TempWorkDir dir;
    // The explicit length keeps the zero byte in the middle, where a plain literal would end. It
    // counts the 11 characters written and the closing zero.
    const std::string bytes("ID3\0\x01\xff\x80 mp3", 12);
    hoe_test::WriteFile("track.mp3", bytes);
    hoe_test::WriteFile("out/track.mp3", "older export");
    EXPECT_TRUE(desktop::CopyFileOver("track.mp3", "out/track.mp3"));
    EXPECT_EQ(hoe_test::ReadFile("out/track.mp3"), bytes);
    // A source that cannot be read must leave the earlier copy as it was, not empty or removed.
    EXPECT_FALSE(desktop::CopyFileOver("missing.mp3", "out/track.mp3"));
    EXPECT_EQ(hoe_test::ReadFile("out/track.mp3"), bytes);
    EXPECT_FALSE(std::filesystem::exists("out/track.mp3.part"));
    EXPECT_TRUE(desktop::DeleteFileAt("out/track.mp3"));
    // The file is already gone, and deleting nothing counts as a failure.
    EXPECT_FALSE(desktop::DeleteFileAt("out/track.mp3"));
}

TEST_F(DesktopExports, WallpaperSetterGetsThePathAsOneArgumentAndItsRefusalIsFalse) {
    EXPECT_TRUE(desktop::SetWallpaper("/home/p/Documents/Game/Wallpapers/1.jpg"));
    EXPECT_EQ(desktop::GetRecordedWallpapers(), std::vector<std::string>{"/home/p/Documents/Game/Wallpapers/1.jpg"});

    // Up to here the call was only recorded. With the variable gone, the calls below start the
    // program named by PG50_WALLPAPER_SETTER.
    ScopedEnv testMode("PG50_TEST_MODE", nullptr);
    hoe_test::TempWorkDir dir;
    const std::string setter = dir.Path() + "/setter";
    // The script notes its argument count and first argument in a file beside itself, so a path
    // split at its space would give a count other than 1.
    hoe_test::WriteFile(setter, "#!/bin/sh\nprintf '%s' \"$#:$1\" > \"$0.arg\"\n");
    ASSERT_EQ(chmod(setter.c_str(), 0755), 0);
    // A shell would split this path at the space, run the part after the semicolon and expand the
    // brackets; "touch pwned" would then leave a file in the work folder.
    const std::string path = dir.Path() + "/a b;touch pwned $(id).jpg";
    {
        ScopedEnv env("PG50_WALLPAPER_SETTER", setter.c_str());
        EXPECT_TRUE(desktop::SetWallpaper(path));
        EXPECT_EQ(hoe_test::ReadFile(setter + ".arg"), "1:" + path);
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/pwned"));
    }
    pfDebugSetQuiet(true);
    {
        // This program starts but exits with a failure; the next one cannot be started at all.
        // Both must come back as false.
        ScopedEnv env("PG50_WALLPAPER_SETTER", "/bin/false");
        EXPECT_FALSE(desktop::SetWallpaper(path));
    }
    {
        ScopedEnv env("PG50_WALLPAPER_SETTER", (dir.Path() + "/no-such-setter").c_str());
        EXPECT_FALSE(desktop::SetWallpaper(path));
    }
    pfDebugSetQuiet(false);
    // Still the one from the start: wallpapers that go to a real setter are not recorded.
    EXPECT_EQ(desktop::GetRecordedWallpapers().size(), 1u);
}

TEST_F(DesktopExports, LocalDateComesFromTheTestControlWhenValid) {
    {
        ScopedEnv date("PG50_DATE", "2024-03-15");
        const desktop::stDate d = desktop::GetLocalDate();
        EXPECT_EQ(d.year, 2024);
        EXPECT_EQ(d.month, 3);
        EXPECT_EQ(d.day, 15);
    }
    pfDebugSetQuiet(true);
    // A month out of range, no date at all, and a good date with a character too many, which must
    // not be accepted for its valid beginning.
    for (const char* bad : {"2024-13-01", "March", "2024-03-15x"}) {
        ScopedEnv date("PG50_DATE", bad);
        const desktop::stDate d = desktop::GetLocalDate();
        // The date used instead is not known to the test, so only its plausibility is checked.
        EXPECT_TRUE(d.month >= 1 && d.month <= 12 && d.year > 2000) << bad;
        EXPECT_FALSE(d.year == 2024 && d.month == 13) << bad;
    }
    pfDebugSetQuiet(false);
}

TEST_F(DesktopExports, TextureSavesPngAndJpegThatLoadBack) {
    hoe_test::TempWorkDir dir;
    TRenderer::CreateInstance(std::make_unique<gl::TRecordingDevice>(64, 64));
    TTextureRef texture = TTexture::Create(6, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(texture);
    uint32_t pitch = 0;
    uint32_t* pixels = texture->Lock(&pitch, TTexture::kLockWrite);
    ASSERT_NE(pixels, nullptr);
    // The pitch counts pixels, not bytes, since it indexes 32-bit values, and it may exceed the
    // width. The left three columns become red and the right three blue.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) pixels[y * pitch + x] = x < 3 ? 0xFFFF0000u : 0xFF0000FFu;
    texture->Unlock();
    EXPECT_TRUE(texture->Save("shots/picture.png"));
    EXPECT_TRUE(texture->Save("shots/picture.jpg"));
    for (const char* name : {"shots/picture.png", "shots/picture.jpg"}) {
        TTextureRef loaded = TTexture::Get(name);
        ASSERT_TRUE(loaded) << name;
        ASSERT_EQ(loaded->GetWidth(), 6u) << name;
        const uint32_t* back = loaded->Lock(&pitch, TTexture::kLockRead);
        ASSERT_NE(back, nullptr) << name;
        // JPEG is lossy: the dominant channel is enough.
        EXPECT_GT((back[0] >> 16) & 0xFF, 200u) << name;
        // Pixel 5 is the right end of the top row, so red here or blue at pixel 0 would mean
        // mirrored columns or swapped channels.
        EXPECT_GT(back[5] & 0xFF, 200u) << name;
        loaded->Unlock();
    }
    // The reference is let go first, so that no texture held here outlives the renderer; the
    // loaded ones ended with their loop pass.
    texture.reset();
    TRenderer::DestroyInstance();
}

}  // namespace
