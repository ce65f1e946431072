// Test entry point: every test gets its own empty user-data folder, also when
// many run in one process (CTest runs each test in its own), all removed
// again at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_util.h"

namespace {

class cFreshUserFolder : public testing::EmptyTestEventListener {
public:
    explicit cFreshUserFolder(std::string root) : m_root(std::move(root)) {}

    void OnTestStart(const testing::TestInfo&) override {
        m_folder = m_root + "/xdg-data-" + std::to_string(++m_count);
        std::filesystem::create_directories(m_folder);
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

private:
    std::string m_root;
    std::string m_folder;
    int m_count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string root = hoe_test::MakeTempDir("hoe-test-");
    // Folders the tests make for themselves (and the engine runs they start)
    // go inside it, so they are gone with it.
    setenv("TMPDIR", root.c_str(), 1);
    // Set-up outside any test (static fixtures, suites) sees one too.
    const std::string data = root + "/xdg-data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    testing::UnitTest::GetInstance()->listeners().Append(new cFreshUserFolder(root));
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
