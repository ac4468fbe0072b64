/*
 * Checks that a CapturingLogSink records every log call made while it lives, both plain lines and
 * structured Logger entries, with text kept verbatim rather than read as a format string, and that
 * destroying a nested sink returns capture to the enclosing one.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace tembrel {
namespace {

TEST(Log, CapturesLinesAndStructuredEntriesWithoutFormatting) {
    CapturingLogSink sink;
    logLine("Tembrel: 100% %s %n done");
    Logger("com.orsalin.tembrel", "ProcessTapManager").error("Failed for %@ %d");
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.lines(), std::vector<std::string>{"Tembrel: 100% %s %n done"});
    // Index 1 is the Logger call, while lines() holds only the logLine text.
    const LogRecord entry = sink.records()[1];
    EXPECT_FALSE(entry.isLine);
    EXPECT_EQ(entry.subsystem, "com.orsalin.tembrel");
    EXPECT_EQ(entry.category, "ProcessTapManager");
    EXPECT_EQ(entry.level, LogLevel::error);
    EXPECT_EQ(entry.message, "Failed for %@ %d");
}

TEST(Log, CaptureRestoresThePreviousSink) {
    CapturingLogSink outer;
    {
        CapturingLogSink inner;
        logLine("inner");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    logLine("outer");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"outer"});
}

}  // namespace
}  // namespace tembrel
