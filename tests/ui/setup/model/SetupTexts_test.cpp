/*
 * Checks, with no widgets, the texts and styles the setup pages are built from: each permission
 * card's title, status text and dot for each status, which privacy points each notice form keeps,
 * the numbers in each notice style, and the display-mode captions, option rows and tips.
 * expectNoForeignWords is run over the user-facing strings to keep out another desktop's terms and
 * key symbols.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/setup/model/PermissionCardModel.h"
#include "ui/setup/model/PrivacyNoticeModel.h"
#include "ui/setup/model/SetupPageTexts.h"

namespace tembrel {
namespace {

// Words of the other desktop that must not reach the user.
void expectNoForeignWords(const std::string& text) {
    // Plain substring search; "Mac." and "Mac " carry their trailing character so a word such as
    // Machine does not match.
    for (const char* word : {"macOS", "Mac.", "Mac ", "Dock", "System Settings", "Menu Bar", "the menu bar",
                             "top of the screen", "⌃", "⌥", "⇧", "⌘", "⌫"})
        EXPECT_EQ(text.find(word), std::string::npos) << text;
}

TEST(PermissionCards, TextsAndDotsForEachStatus) {
    using Audio = AudioRecordingPermission::Status;
    using Input = InputMonitoringPermission::Status;
    struct Case {
        PermissionCardModel card;
        const char* title;
        const char* status;
        PermissionDot dot;
    };
    // One row per status: the card built for it and its expected title, status text and dot.
    const Case cases[] = {
        {audioRecordingCard(Audio::unknown), "System Audio Recording", "Not yet requested", PermissionDot::orange},
        // No settings page to point to: what to check instead.
        {audioRecordingCard(Audio::denied), "System Audio Recording",
         "Denied — check that the audio server is running and, in a sandbox, that Tembrel may use audio",
         PermissionDot::orange},
        {audioRecordingCard(Audio::authorized), "System Audio Recording", "Granted", PermissionDot::green},
        {inputMonitoringCard(Input::granted), "Input Monitoring", "Granted", PermissionDot::green},
        {inputMonitoringCard(Input::denied), "Input Monitoring", "Not granted", PermissionDot::orange},
        {inputMonitoringCard(Input::unavailable), "Input Monitoring", "Needs an X11 session", PermissionDot::orange},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.card.title, c.title);
        // Asking is offered wherever it can do something.
        EXPECT_EQ(c.card.offersRequest, c.card.statusText != "Needs an X11 session") << c.status;
        EXPECT_EQ(c.card.statusText, c.status);
        EXPECT_EQ(c.card.dot, c.dot) << c.status;
        EXPECT_FALSE(c.card.description.empty());
        expectNoForeignWords(c.card.statusText);
    }
    // The audio and input cards have different descriptions, and the unavailable input card names
    // the X11 session it needs.
    EXPECT_NE(audioRecordingCard(Audio::unknown).description, inputMonitoringCard(Input::denied).description);
    EXPECT_NE(inputMonitoringCard(Input::unavailable).description.find("X11 session"), std::string::npos);
}

TEST(PrivacyNotice, PointsShownInEachForm) {
    const std::vector<std::string> four = {"a", "b", "c", "d"};
    const std::vector<std::string> three = {"a", "b", "c"};
    struct Case {
        std::vector<std::string> given;
        bool compact;
        std::vector<std::string> shown;
    };
    // Compact keeps at most the first three points in order and full keeps all of them, so five
    // given in compact form show x, y and z, and an empty list stays empty in either form.
    const Case cases[] = {
        {four, false, four}, {four, true, three}, {three, true, three}, {three, false, three},
        {{}, false, {}},     {{}, true, {}},      {{"x", "y", "z", "w", "v"}, true, {"x", "y", "z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shownPrivacyPoints(c.given, c.compact), c.shown);

    // The real points: the compact form drops the recording-indicator point.
    const auto& points = privacyPoints();
    ASSERT_EQ(points.size(), 4u);
    // Each of the four points is distinct.
    EXPECT_EQ(std::set<std::string>(points.begin(), points.end()).size(), 4u) << "rows are told apart by text";
    const auto compact = shownPrivacyPoints(points, true);
    ASSERT_EQ(compact.size(), 3u);
    // The compact form's last point is points[2], which shows it is the first three in their
    // original order.
    EXPECT_EQ(compact.back(), points[2]);
    for (const auto& p : points) expectNoForeignWords(p);
    // Nothing here checks for updates, and no indicator sits in the tray: the points say what is true here.
    EXPECT_EQ(points[2],
              "No accounts, analytics or tracking. Tembrel doesn't collect or send any of your data — it never "
              "connects to the internet.");
    EXPECT_EQ(points[3],
              "Your desktop may show a microphone indicator while Tembrel is adjusting app volumes. That's normal "
              "for this permission.");
    EXPECT_EQ(points[0],
              "Audio is adjusted live on your computer and played straight back out — it's never recorded or saved.");
}

TEST(PrivacyNotice, StyleOfEachForm) {
    const PrivacyNoticeStyle full = privacyNoticeStyle(false);
    const PrivacyNoticeStyle compact = privacyNoticeStyle(true);
    struct Case {
        const char* what;
        double full;
        double compact;
    };
    const Case cases[] = {
        {"spacing", 6, 4},
        {"heading size", 15, 11},
        {"heading bold", 1, 0},
        {"heading in accent", 1, 0},
        {"point size", 11, 10},
        {"padding", 12, 0},
        {"card background", 1, 0},
        {"corner radius", 8, 8},
    };
    // Maps an index to a style field in the same order as the cases table, with bools as 0 or 1;
    // the two lists must stay in step, and i must stay below 8, the array's size.
    auto field = [](const PrivacyNoticeStyle& s, int i) -> double {
        const double values[] = {double(s.spacing), s.headingSize,       double(s.headingBold),
                                 double(s.headingInAccent), s.pointSize, double(s.padding),
                                 double(s.cardBackground),  s.cornerRadius};
        return values[i];
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(field(full, i), cases[i].full) << cases[i].what;
        EXPECT_EQ(field(compact, i), cases[i].compact) << cases[i].what;
    }
}

// Segment titles and captions for both display modes.
TEST(SetupPageTexts, DisplayModeCaptionsAndSegments) {
    EXPECT_EQ(displayModeSegmentTitle(AppDisplayMode::window), "Window");
    EXPECT_EQ(displayModeSegmentTitle(AppDisplayMode::menuBar), "Tray");
    EXPECT_EQ(displayModeCaption(AppDisplayMode::window),
              "A normal window with a taskbar entry. You can switch to tray only any time.");
    EXPECT_EQ(displayModeCaption(AppDisplayMode::menuBar),
              "Tucked away in the system tray, with no taskbar entry. Click its icon in the system tray to open it.");
}

TEST(SetupPageTexts, PagesSpeakOfThisDesktop) {
    const auto welcome = setupWelcomeTexts();
    EXPECT_EQ(welcome.privacyLine, "Everything stays on your computer. No accounts, no tracking, no data collected.");
    expectNoForeignWords(welcome.body);
    for (const auto& row : setupOptionRows()) {
        expectNoForeignWords(row.title);
        expectNoForeignWords(row.caption);
    }
    // Four option rows; the scroll row's caption speaks of the tray icon.
    ASSERT_EQ(setupOptionRows().size(), 4u);
    EXPECT_EQ(setupOptionRows()[3].caption, "Scroll over the tray icon to change the output volume.");
    // Four tips; the shortcut tip names the keys as Ctrl and Alt.
    ASSERT_EQ(setupTips().size(), 4u);
    for (const auto& tip : setupTips()) expectNoForeignWords(tip.text);
    // The keys as the shortcut editor names them on this desktop.
    EXPECT_EQ(setupTips()[3].text,
              "Ctrl+Alt+Up / Ctrl+Alt+Down change the volume of the app you're using. Customise them in Settings.");
    expectNoForeignWords(setupReadyText());
}

}  // namespace
}  // namespace tembrel
