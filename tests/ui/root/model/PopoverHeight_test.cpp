#include <gtest/gtest.h>

#include <optional>

#include "ui/root/model/PopoverHeight.h"

namespace tembrel {
namespace {

TEST(PopoverHeight, PreferredHeight) {
    struct Case {
        double header, content, max, preferred;
    };
    const Case cases[] = {
        {70, 400, 640, 470}, {70, 600, 640, 640}, {70, 570, 640, 640},  // exactly the maximum: used as it is
        {0, 0, 640, 640},    {-5, 0, 640, 640},  {0, 300, 560, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopoverHeight::preferredHeight(c.header, c.content, c.max), c.preferred)
            << c.header << " + " << c.content;
}

TEST(PopoverHeight, ReportsEachChangeOnce) {
    std::vector<double> reports;
    PopoverHeight height(640, [&](double h) { reports.push_back(h); });
    EXPECT_EQ(height.preferredHeight(), 640);  // the first appearance is not reported
    struct Step {
        double header, content;
        std::optional<double> reported;
    };
    const Step steps[] = {
        {70, 400, 470},           // both measured
        {70, 400, std::nullopt},  // the same value again
        {70, 600, 640},           // grows past the maximum
        {70, 700, std::nullopt},  // further: still the maximum
        {70, 500, 570},           // shrinks back within it
        {70, 500.4, std::nullopt},  // within half a point of the last report
        {70, 500.6, 570.6},         // small steps add up against the last report
        {70, 501, std::nullopt},
    };
    for (const Step& s : steps) {
        reports.clear();
        height.measured(s.header, s.content);
        SCOPED_TRACE(s.content);
        if (s.reported) EXPECT_EQ(reports, std::vector<double>{*s.reported});
        else EXPECT_TRUE(reports.empty());
    }
}

TEST(PopoverHeight, WithoutACallbackNothingIsReportedButTheHeightFollows) {
    PopoverHeight height(640, nullptr);
    height.measured(70, 400);
    EXPECT_EQ(height.preferredHeight(), 470);
    height.measured(70, 0);
    EXPECT_EQ(height.preferredHeight(), 70);
}

}  // namespace
}  // namespace tembrel
