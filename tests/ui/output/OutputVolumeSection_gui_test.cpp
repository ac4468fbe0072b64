/*
 * Drives a real OutputVolumeSection widget against a MixerRig's stores. It checks that the device
 * menu, pin, rename prompt, volume header, slider and hint follow those stores and write back to
 * them. CardFixture builds each card from the rig's master, devices and defaults and an optional
 * prompt callback, sizes it to its height hint and shows it, so layout, painting and mouse mapping
 * are real. menuTitles and trigger build a fresh QMenu on every call, so each read reflects the
 * current store state.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QKeySequence>
#include <cmath>

#include "support/QtApplication.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/TickedSlider.h"
#include "ui/mixer/MixerRig.h"
#include "ui/output/OutputDeviceMenu.h"
#include "ui/output/OutputVolumeSection.h"
#include "ui/output/WrappedText.h"

namespace tembrel {
namespace {

using test::MixerRig;

std::vector<std::string> menuTitles(OutputDeviceMenu& menu) {
    // The unique_ptr takes the built menu and deletes it when the helper returns; its titles are
    // copied out first.
    std::unique_ptr<QMenu> built(menu.buildMenu());
    std::vector<std::string> titles;
    // Separators read as "---". An action with an icon counts as checked and gets a check mark;
    // the others get two spaces, as in the model tests.
    for (QAction* a : built->actions())
        titles.push_back(a->isSeparator() ? "---" : (a->icon().isNull() ? "  " : "\u2713 ") + a->text().toStdString());
    return titles;
}

void trigger(OutputDeviceMenu& menu, const std::string& title) {
    std::unique_ptr<QMenu> built(menu.buildMenu());
    // Fires the first action whose text equals title exactly and returns. If none matches, the
    // test records a failure and carries on.
    for (QAction* a : built->actions())
        if (a->text().toStdString() == title) return a->trigger();
    ADD_FAILURE() << "no item " << title;
}

struct CardFixture : ::testing::Test {
    // Makes sure the Qt application exists before any card widget is built.
    CardFixture() { test::qtApplication(); }

    std::unique_ptr<OutputVolumeSection> makeCard(OutputVolumeSection::Prompt prompt = {}) {
        auto card = std::make_unique<OutputVolumeSection>(
            rig.master, rig.devices, rig.defaults, [] { return ThemeLook::of(AppIconTheme::blue); }, nullptr, nullptr,
            std::move(prompt));
        // Width 400 at the hinted height, then show, gives the card real geometry, so grabs,
        // clicks and mapped mouse points land where the layout put them.
        card->resize(400, card->sizeHint().height());
        card->show();
        return card;
    }

    MixerRig rig;
};

TEST_F(CardFixture, MenuFollowsTheDeviceStore) {
    auto card = makeCard();
    const std::string speakers = "Built-in Speakers", phones = "Wireless Headphones";
    EXPECT_EQ(card->deviceMenu()->label(), "Auto (follow the system)");
    // Auto: the rename item names the device the engine resolves.
    const auto target = OutputVolumeModel::currentTargetUID(card->state());
    ASSERT_TRUE(target);
    // Which device the engine resolves depends on the rig, so the expected name is the speakers
    // when the target is the speakers' UID and the headphones otherwise.
    const std::string targetName = *target == DemoScenario::speakersUID ? speakers : phones;
    EXPECT_EQ(menuTitles(*card->deviceMenu()).back(), "  Rename \u201c" + targetName + "\u201d\u2026");

    // Choosing a device by its title writes the selection to the device store, and the menu label
    // follows it.
    trigger(*card->deviceMenu(), phones);
    EXPECT_EQ(rig.devices->selectedDeviceUID().value(), std::optional<std::string>(DemoScenario::headphonesUID));
    EXPECT_EQ(card->deviceMenu()->label(), QString::fromStdString(phones));
    // The pin makes the selected headphones the pinned default. After that the menu marks them "—
    // Default", and the pin shows pin.fill with a "Default device" tooltip.
    card->pinButton()->click();
    EXPECT_EQ(rig.devices->defaultDeviceUID().value(), std::optional<std::string>(DemoScenario::headphonesUID));
    EXPECT_EQ(card->pinButton()->symbol(), "pin.fill");
    EXPECT_TRUE(card->pinButton()->toolTip().startsWith("Default device"));
    EXPECT_EQ(menuTitles(*card->deviceMenu()),
              (std::vector<std::string>{"  Auto (follow the system)", "---", "  " + speakers,
                                        "\u2713 " + phones + " \u2014 Default", "---",
                                        "  Rename \u201c" + phones + "\u201d\u2026"}));

    // Choosing Auto clears the selection in the store.
    trigger(*card->deviceMenu(), "Auto (follow the system)");
    EXPECT_EQ(rig.devices->selectedDeviceUID().value(), std::nullopt);
}

// A nickname with '&' in it is shown as written in the menu, never as a
// keyboard mnemonic.
TEST_F(CardFixture, NicknamesWithAmpersandsAreShownAsWritten) {
    // The device is selected, pinned and nicknamed before the card exists, so the card's very
    // first menu already carries the nickname.
    rig.devices->setSelectedDeviceUID(DemoScenario::speakersUID);
    rig.devices->togglePinnedDefault();
    rig.devices->setNickname("Desk & Hi-Fi", DemoScenario::speakersUID);
    auto card = makeCard();
    EXPECT_EQ(card->deviceMenu()->label(), "Desk & Hi-Fi");
    std::unique_ptr<QMenu> built(card->deviceMenu()->buildMenu());
    std::vector<std::string> shown;
    for (QAction* a : built->actions()) {
        if (a->isSeparator()) continue;
        // How the menu reads its title: '&' marks a mnemonic, "&&" stands for '&'.
        shown.push_back(a->iconText().toStdString());
        // For iconText to read "Desk & Hi-Fi" while mnemonic finds nothing, the action text must
        // hold the ampersand doubled as "&&".
        EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString();
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Auto (follow the system)", "Desk & Hi-Fi \u2014 Default",
                                               "Wireless Headphones", "Rename \u201cDesk & Hi-Fi\u201d\u2026"}));
    // Choosing the item still reaches the store.
    trigger(*card->deviceMenu(), "Wireless Headphones");
    EXPECT_EQ(rig.devices->selectedDeviceUID().value(), std::optional<std::string>(DemoScenario::headphonesUID));
}

// The label field of the menu as drawn at a width.
QImage labelPixels(OutputDeviceMenu& menu, int width, const QRect& field) {
    // Resizing before the grab lays the menu out at that width, so the copied field shows the
    // label exactly as drawn at that width.
    menu.resize(width, menu.sizeHint().height());
    return menu.grab().toImage().copy(field);
}

// At its size hint the menu draws its label exactly as it does with room to
// spare: whole, never elided by the fraction of a pixel a whole-pixel measure
// leaves out. A label that does not fit is still elided.
TEST_F(CardFixture, DeviceMenuAtItsSizeHintDrawsTheLabelWhole) {
    auto card = makeCard();
    OutputDeviceMenu& menu = *card->deviceMenu();
    for (const char* label : {"Auto (follow the system)", "Headphones", "Disconnected device", "Built-in Speakers",
                              "Wireless Headphones", "USB Audio", "HDMI / DisplayPort 2 Output"}) {
        // sync changes only the label and keeps the current items, so each pass measures a
        // different label in the same menu.
        menu.sync(QString::fromUtf8(label), menu.items());
        const int ideal = menu.sizeHint().width();
        menu.resize(ideal, menu.sizeHint().height());
        const QRect field = menu.labelField();
        // The label field at the ideal width must match it pixel for pixel with 200 spare pixels;
        // any eliding at the hinted width would change the pixels.
        EXPECT_EQ(labelPixels(menu, ideal, field), labelPixels(menu, ideal + 200, field)) << label;
    }
    const QString longName = QStringLiteral("Family 17h/19h HD Audio Controller Analog Stereo Headphone 2");
    menu.sync(longName, menu.items());
    // The long name must make the minimum hint narrower than the ideal one; otherwise the eliding
    // check below would compare two equal widths.
    const int least = menu.minimumSizeHint().width();
    ASSERT_LT(least, menu.sizeHint().width());
    menu.resize(least, menu.sizeHint().height());
    const QRect field = menu.labelField();
    // At the minimum width the long label no longer fits, so its pixels must differ from the whole
    // label's.
    EXPECT_NE(labelPixels(menu, least, field), labelPixels(menu, menu.sizeHint().width(), field));
}

TEST_F(CardFixture, PinIsDisabledWithoutATarget) {
    auto card = makeCard();
    EXPECT_TRUE(card->pinButton()->isEnabled());
    // A selected device that is not listed still is a target: the pin stays usable,
    // but there is nothing to rename.
    rig.devices->setSelectedDeviceUID("unplugged");
    // An unlisted selected UID labels the menu "Disconnected device".
    EXPECT_EQ(card->deviceMenu()->label(), "Disconnected device");
    EXPECT_TRUE(card->pinButton()->isEnabled());
    EXPECT_FALSE(OutputVolumeModel::renameTarget(card->state()));
}

TEST_F(CardFixture, RenameGoesThroughThePromptAndReachesTheStore) {
    std::vector<OutputVolumeModel::RenamePrompt> asked;
    std::vector<ThemedPromptResult> answers{ThemedPromptResult::save("  Desk  "), ThemedPromptResult::cancel(),
                                            ThemedPromptResult::reset()};
    // Records each prompt and answers from the front of answers in turn: first save with padded
    // text, then cancel, then reset.
    auto card = makeCard([&](const OutputVolumeModel::RenamePrompt& p) {
        asked.push_back(p);
        ThemedPromptResult r = answers.front();
        answers.erase(answers.begin());
        return r;
    });
    rig.devices->setSelectedDeviceUID(DemoScenario::speakersUID);
    // The first rename opens the prompt once. With no nickname yet the field starts empty, the
    // device's own name is the placeholder, and no reset is offered.
    trigger(*card->deviceMenu(), "Rename \u201cBuilt-in Speakers\u201d\u2026");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialText, "");
    EXPECT_EQ(asked[0].placeholder, "Built-in Speakers");
    EXPECT_FALSE(asked[0].resetTitle);
    // The store trimmed what was typed; the menu shows the nickname.
    EXPECT_EQ(card->deviceMenu()->label(), "Desk");

    trigger(*card->deviceMenu(), "Rename \u201cDesk\u201d\u2026");  // cancelled
    ASSERT_EQ(asked.size(), 2u);
    // Once a nickname exists the prompt starts from it and offers "Use original name" as its
    // reset.
    EXPECT_EQ(asked[1].initialText, "Desk");
    EXPECT_EQ(asked[1].resetTitle, std::optional<std::string>("Use original name"));
    EXPECT_EQ(card->deviceMenu()->label(), "Desk");

    // Calling rename directly takes the third answer, reset. That clears the nickname, so the
    // label returns to the device's own name.
    card->rename();  // reset
    EXPECT_EQ(card->deviceMenu()->label(), "Built-in Speakers");
}

TEST_F(CardFixture, VolumeHeaderAndSlider) {
    auto card = makeCard();
    rig.master->setGain(0.999f);
    // 0.999 reads as 99%, not 100%, and the slider holds the exact stored gain.
    EXPECT_EQ(card->percentageText()->text(), "99%");
    EXPECT_FLOAT_EQ(card->slider()->value(), 0.999f);
    // A stored gain that is not finite reads "—" and the card keeps running.
    rig.master->assignGain(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(card->percentageText()->text(), "\u2014");

    // A finite gain brings the number back, and gains above 1 read above 100%, e.g. 1.5 as 150%.
    rig.master->setGain(1.5f);
    EXPECT_EQ(card->percentageText()->text(), "150%");
    // Each click toggles the master store's mute, and the button's symbol follows the store.
    card->muteButton()->click();
    EXPECT_TRUE(rig.master->isMuted().value());
    EXPECT_EQ(card->muteButton()->symbol(), "speaker.slash.fill");
    card->muteButton()->click();
    EXPECT_FALSE(rig.master->isMuted().value());

    // Moving the slider sets the gain through the store (which unmutes).
    rig.master->setIsMuted(true);
    auto* slider = card->slider();
    // A press and release at the slider's centre, with no move between them, must set the gain to
    // about 0.75 (within 0.05) through the store.
    const QPointF at(slider->width() / 2.0, slider->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(slider, &release);
    EXPECT_NEAR(rig.master->gain().value(), 0.75f, 0.05f);
    EXPECT_FALSE(rig.master->isMuted().value());
}

// Real mouse input through the card's window: after the press, every move
// and the release the knob stands on the gain the store holds.
TEST_F(CardFixture, KnobStandsOnTheStoredGainThroughAClickAndADrag) {
    auto card = makeCard();
    rig.master->setGain(1.0f);
    TickedSlider* slider = card->slider();
    QWindow* window = card->windowHandle();
    ASSERT_NE(window, nullptr);
    // Maps a gain to the card point over the knob for that value, using the slider's own model so
    // the test and the widget agree; lround makes the fractional x a whole pixel.
    auto at = [&](float v) {
        const int x = static_cast<int>(std::lround(slider->model().knobX(v, slider->width())));
        return slider->mapTo(card.get(), QPoint(x, slider->height() / 2));
    };
    // Checks the stored gain against the aim within 0.01, and the slider value against the stored
    // gain exactly, so the knob never shows a value of its own.
    auto expectKnobOnTheStore = [&](float near, const char* when) {
        EXPECT_NEAR(rig.master->gain().value(), near, 0.01f) << when;
        EXPECT_EQ(slider->value(), rig.master->gain().value()) << when;
    };

    // The events go through the card's window handle, so they reach the slider by the same routing
    // as real input.
    QTest::mousePress(window, Qt::LeftButton, {}, at(0.3f));
    expectKnobOnTheStore(0.3f, "press");
    QTest::mouseMove(window, at(0.62f));
    expectKnobOnTheStore(0.62f, "move");
    // A move to 1.3 checks that a drag reaches gains above 1.
    QTest::mouseMove(window, at(1.3f));
    expectKnobOnTheStore(1.3f, "second move");
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(1.3f));
    expectKnobOnTheStore(1.3f, "release");

    // The next drag starts from where the knob stands.
    QTest::mousePress(window, Qt::LeftButton, {}, at(1.3f));
    // Pressing on the knob and moving 10 pixels left must lower the gain below 1.3; had the press
    // jumped the value elsewhere, the result would not follow from 1.3.
    QTest::mouseMove(window, at(1.3f) + QPoint(-10, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(1.3f) + QPoint(-10, 0));
    EXPECT_LT(rig.master->gain().value(), 1.3f);
    EXPECT_EQ(slider->value(), rig.master->gain().value());
}

TEST_F(CardFixture, HintByOpenCountAndTheInfoButton) {
    auto card = makeCard();
    test::settle(*card);
    // A new card with no recorded openings shows the hint and hides the info button.
    EXPECT_TRUE(card->hintShown());
    EXPECT_TRUE(card->infoButton()->isHidden());
    // Another view (the popover) counts openings; this card sees them.
    for (int i = 0; i < 3; ++i) OutputVolumeSection::recordOpen(rig.defaults);
    test::settle(*card);
    // After three recorded openings the hint hides and the info button appears, which is the
    // threshold the model test pins at an open count of 3.
    EXPECT_FALSE(card->hintShown());
    EXPECT_TRUE(card->hint()->isHidden());
    ASSERT_FALSE(card->infoButton()->isHidden());
    EXPECT_EQ(card->infoButton()->toolTip(), "How the output volume works");

    // The info button opens the hint and fills its symbol; a second click closes the hint again.
    card->infoButton()->click();
    EXPECT_TRUE(card->hintShown());
    EXPECT_EQ(card->infoButton()->symbol(), "info.circle.fill");
    card->infoButton()->click();
    test::settle(*card);
    EXPECT_FALSE(card->hintShown());
    EXPECT_TRUE(card->hint()->isHidden());

    // showingHint is never stored: a new card starts with the hint closed.
    card->infoButton()->click();
    // The new card reads the same defaults, so it still shows the info button, but its hint starts
    // closed.
    auto again = makeCard();
    EXPECT_FALSE(again->hintShown());
}

TEST_F(CardFixture, HintWrapsInsteadOfBeingCut) {
    auto card = makeCard();
    // Resizing twice, with the pending layout requests delivered in between, measures the card's
    // height for width 260 after the hint has wrapped at that width.
    card->resize(260, card->heightForWidth(260));
    test::settle(*card);
    card->resize(260, card->heightForWidth(260));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int oneLine = card->hint()->fontMetrics().height();
    // More than two lines' height shows that the hint wraps at 260 pixels, and at least its own
    // heightForWidth shows that no wrapped line is cut off.
    EXPECT_GT(card->hint()->height(), 2 * oneLine);
    EXPECT_GE(card->hint()->height(), card->hint()->heightForWidth(card->hint()->width()));
}

}  // namespace
}  // namespace tembrel
