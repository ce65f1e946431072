#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gl/gl_context.h"

namespace {

// LP_NUM_THREADS as it was, put back at the end of the test.
class RasterizerThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        if (const char* v = std::getenv("LP_NUM_THREADS")) m_old = v;
    }
    void TearDown() override {
        if (m_old) {
            setenv("LP_NUM_THREADS", m_old->c_str(), 1);
        } else {
            unsetenv("LP_NUM_THREADS");
        }
    }
    std::optional<std::string> m_old;
};

TEST_F(RasterizerThreadsTest,
       TheSoftwareRasterizerGetsAtMostTwoThreadsAndNoneBesideADeviceThreadUnlessTheEnvironmentSays) {
    // Processors; threads when the caller draws; threads beside a device thread
    // (a helper of the driver's own damages the heap now and then there).
    const int cases[][3] = {{64, 2, 0}, {8, 2, 0}, {3, 2, 0}, {2, 2, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(PG50::gl::RasterizerThreads(c[0]), c[1]) << c[0] << " processors";
        EXPECT_EQ(PG50::gl::RasterizerThreads(c[0], true), c[2]) << c[0] << " processors, device thread";
    }

    unsetenv("LP_NUM_THREADS");
    PG50::gl::LimitRasterizerThreads();
    const char* set = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(std::string(set) == "1" || std::string(set) == "2") << set;

    unsetenv("LP_NUM_THREADS");
    PG50::gl::LimitRasterizerThreads(true);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0");

    setenv("LP_NUM_THREADS", "6", 1);
    PG50::gl::LimitRasterizerThreads();
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "6");
    PG50::gl::LimitRasterizerThreads(true);
    EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "6");
}

}  // namespace
