// Test entry point: every test process gets its own empty user-data folder
// (CTest runs each test in its own process), removed again at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_util.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const std::string root = hoe_test::MakeTempDir("hoe-test-");
    const std::string data = root + "/xdg-data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return result;
}
