/*
 * Checks that restartNotice words each failed restart kind with its own reason. Each case pairs a
 * phrase the message must contain with one it must not, and a restart that is going ahead yields
 * no notice.
 */
#include <gtest/gtest.h>

#include "ui/shell/RestartNotice.h"

namespace tembrel {
namespace {

// Each reason a restart cannot happen is told as what it is.
TEST(RestartNotice, NamesTheRealReason) {
    using Kind = RestartOutcome::Kind;
    const std::string path = "/opt/tembrel/bin/tembrel";
    // helperNotStarted and programUnknown share a wording; the never column keeps a kind from
    // borrowing another kind's phrase.
    const struct {
        Kind kind;
        const char* says;
        const char* never;
    } cases[] = {
        {Kind::programGone, "is no longer at /opt/tembrel/bin/tembrel", "can't be run"},
        {Kind::programNotExecutable, "at /opt/tembrel/bin/tembrel is there but can't be run", "no longer"},
        {Kind::helperNotStarted, "couldn't start the helper", "no longer"},
        {Kind::programUnknown, "couldn't start the helper", "no longer"},
    };
    for (const auto& c : cases) {
        const std::optional<RestartNotice> notice = restartNotice({c.kind, path});
        ASSERT_TRUE(notice) << c.says;
        EXPECT_EQ(notice->title, "Tembrel Can't Restart");
        EXPECT_EQ(notice->buttonTitle, "OK");
        EXPECT_NE(notice->message.find(c.says), std::string::npos) << notice->message;
        EXPECT_EQ(notice->message.find(c.never), std::string::npos) << notice->message;
    }
    EXPECT_FALSE(restartNotice({Kind::restarting, path}));
}

}  // namespace
}  // namespace tembrel
