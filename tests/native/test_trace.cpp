// The tracing switch COREHOST_TRACE and the trace line format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "../../runtime/host/trace.h"

namespace {

// Checks when COREHOST_TRACE turns tracing on and where trace lines go. The switch and the
// variable are shared by the whole process, so each case first calls disable(): initialize()
// leaves tracing on once it is on, and one case would spoil the next. A leading number is enough,
// so "1x" counts as 1, while "abc" counts as no positive number.
TEST(Trace, SwitchedOnOnlyByAPositiveNumber) {
    struct Case {
        const char* value;
        bool on;
    } cases[] = {{"0", false}, {"-1", false}, {"abc", false}, {"", false}, {"2", true}, {"1x", true}};
    for (const Case& c : cases) {
        trace::disable();
        setenv("COREHOST_TRACE", c.value, 1);
        testing::internal::CaptureStdout();
        trace::initialize();
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(trace::is_enabled(), c.on) << c.value;
        EXPECT_EQ(out, c.on ? "CLR host tracing enabled\r\n" : "") << c.value;
    }
    unsetenv("COREHOST_TRACE");
    trace::disable();
}

TEST(Trace, NeverSwitchesOffAndLinesEndInCrLf) {
    trace::enable();
    setenv("COREHOST_TRACE", "0", 1);
    trace::initialize();
    EXPECT_TRUE(trace::is_enabled());
    testing::internal::CaptureStdout();
    trace::info("NETCORE_DIR: '%s'", "/x");
    trace::verbose("%d", 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "NETCORE_DIR: '/x'\r\n7\r\n");
    trace::disable();
    // Both streams are captured because, with tracing off, info must print nothing while error
    // still reaches stderr.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    trace::info("hidden");
    trace::error("shown %s", "always");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown always\r\n");
    unsetenv("COREHOST_TRACE");
}

}  // namespace
