/*
 * Drives the mixer's app list section against a MixerRig of stores over simulated hardware and
 * workspace, checking that rows, drawer and presets menu show the store state and that controls
 * reach the tap manager and preset store. Helpers synthesise the mouse and drag events the
 * platform would send, with drag payloads made by the section's own beginRowDrag or
 * beginPinnedDrag and finished by the matching end call. Several tests rely on rows being kept and
 * moved rather than rebuilt, checked with stored pointers and QPointer. Others check that views
 * sharing one rig follow shared state, and that the prompt and menu run their own run-loop modes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QSlider>
#include <QTest>
#include <QKeySequence>
#include <cmath>

#include "MixerRig.h"
#include "MixerScreens.h"
#include "ui/mixer/model/RecordingStoreCalls.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/TickedSlider.h"
#include "ui/mixer/AppRowView.h"
#include "ui/mixer/PinnedDrawerView.h"
#include "ui/mixer/PinnedEntryView.h"

namespace tembrel {
namespace {

using test::MixerRig;

// Sends a mouse event at x on the widget's vertical centre; a move reports no button changing but
// the left one held, and a release reports nothing held, as in a real drag.
void mouse(QWidget& w, QEvent::Type type, double x) {
    const QPointF pos(x, w.height() / 2.0);
    QMouseEvent e(type, pos, w.mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// Sends a drag entering (then optionally dropping on) a widget, as the platform would.
bool dragEnter(QWidget& target, const QMimeData& mime) {
    // Only whether the target accepts matters, so any point inside it will do.
    QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    // Accepted means the target takes this payload type, even when nothing moves.
    return enter.isAccepted();
}

void drop(QWidget& target, const QMimeData& mime) {
    QDropEvent event(QPointF(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

// Where the knob stands for v on a 0…2 slider of its current width.
double xFor(const QWidget& slider, double v) { return 5 + (slider.width() - 10) * v / 2; }

// Pids of the rows as displayed, top to bottom.
std::vector<std::int32_t> shownOrder(const AppListSection& section) {
    std::vector<std::int32_t> ids;
    for (AppRowView* row : section.rows()) ids.push_back(row->pid());
    return ids;
}

// Each test gets a fresh MixerRig with its demo processes and stores.
struct SectionFixture : ::testing::Test {
    SectionFixture() { test::qtApplication(); }
    MixerRig rig;
};

TEST_F(SectionFixture, RowsFollowTheListInOrderWithTheirTexts) {
    // The call starts muted, so its row shows the slashed speaker and offers Unmute.
    rig.manager->setMuted(true, MixerRig::call);
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    EXPECT_EQ(shownOrder(s), (std::vector<std::int32_t>{MixerRig::music, MixerRig::call, MixerRig::browser}));
    // The hint is shown while there are rows, and the empty text is not.
    EXPECT_TRUE(s.hintShown());
    EXPECT_FALSE(s.emptyTextShown());
    AppRowView* call = s.row(MixerRig::call);
    EXPECT_EQ(call->muteButton()->symbol(), "speaker.slash.fill");
    EXPECT_EQ(call->muteButton()->toolTip(), "Unmute");
    EXPECT_EQ(s.row(MixerRig::music)->pinButton()->toolTip(), "Unpin");
    EXPECT_EQ(call->levelText(), "100%");
    EXPECT_EQ(s.drawer()->countText(), "1");  // the editor waits in the drawer
}

// The menu's title names the active preset and falls back to "Presets" once volume or mute change;
// pinning leaves the preset active.
TEST_F(SectionFixture, ControlsReachTheStoresAndOnlyVolumeAndMuteClearThePreset) {
    // Saving the current levels makes Work the active preset.
    rig.presets->save("Work", rig.manager->currentLevels(), 1.0f);
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    screen.show();
    EXPECT_EQ(s.presetsMenu()->title(), "Work");

    AppRowView* call = s.row(MixerRig::call);
    call->pinButton()->click();  // pinning keeps the preset
    EXPECT_EQ(s.presetsMenu()->title(), "Work");
    EXPECT_TRUE(rig.manager->processes().value()[1].isPinned);
    // Pinning reorders the row rather than replacing it.
    EXPECT_EQ(s.row(MixerRig::call), call);  // the same row, moved
    EXPECT_EQ(call->pinButton()->symbol(), "pin.fill");

    // Mute reaches the tap's control directly and clears the active preset.
    call->muteButton()->click();
    EXPECT_TRUE(rig.manager->taps().at(MixerRig::call).control->isMuted.load());
    EXPECT_EQ(call->muteButton()->toolTip(), "Unmute");
    EXPECT_EQ(s.presetsMenu()->title(), "Presets");

    // The preset is made active again so that the slider's own clearing can be seen.
    rig.presets->setActivePresetID(rig.presets->presets().value()[0].id);
    // A press and release at the same point on the 0.5 mark set the gain to 0.5 and the level text
    // to 50%.
    mouse(*call->volumeSlider(), QEvent::MouseButtonPress, xFor(*call->volumeSlider(), 0.5));
    mouse(*call->volumeSlider(), QEvent::MouseButtonRelease, xFor(*call->volumeSlider(), 0.5));
    EXPECT_FLOAT_EQ(rig.manager->taps().at(MixerRig::call).control->gain.load(), 0.5f);
    EXPECT_EQ(call->levelText(), "50%");
    EXPECT_EQ(s.presetsMenu()->title(), "Presets");
}

// Band sliders and the reset button appear only with sound controls on. Band changes and the
// output device leave the active preset in place, unlike volume and mute.
TEST_F(SectionFixture, OptionsBlockPickerBandsAndResetReachTheManager) {
    rig.settings->setShowSoundControls(true);
    rig.presets->save("Work", rig.manager->currentLevels(), 1.0f);
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    screen.show();
    AppRowView* row = s.row(MixerRig::browser);
    row->expandButton()->click();
    ASSERT_FALSE(row->optionsBlock()->isHidden());
    EXPECT_EQ(row->expandButton()->toolTip(), "Hide options");
    EXPECT_TRUE(row->resetButton()->isHidden());

    // Bass dragged to 3.37 dB: the band rule stores 3.5; let go, the knob sits on it.
    QSlider* bass = row->bandSlider(EQBand::bass);
    // While held, the slider value 337 reaches the manager already rounded to 3.5, but the knob
    // stays where it was dragged; letting go moves it to 350.
    bass->setSliderDown(true);
    bass->setValue(337);
    EXPECT_EQ(rig.manager->processes().value()[2].eq, (AppEQ{3.5f, 0, 0}));
    EXPECT_EQ(bass->value(), 337);
    bass->setSliderDown(false);
    EXPECT_EQ(bass->value(), 350);
    // The reset button appears only while some band is away from zero.
    EXPECT_FALSE(row->resetButton()->isHidden());
    row->resetButton()->click();
    EXPECT_EQ(rig.manager->processes().value()[2].eq, (AppEQ{0, 0, 0}));
    EXPECT_TRUE(row->resetButton()->isHidden());

    // The picker: "Same as Target device", then the devices by name.
    QComboBox* picker = row->picker();
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), "Same as Target device");
    EXPECT_EQ(picker->currentIndex(), 0);
    const int phones = picker->findText("Wireless Headphones");
    ASSERT_GE(phones, 1);
    // Emits the activated signal directly, as a user's choice would.
    picker->activated(phones);
    // The row is looked up again after the device change instead of reusing the old pointer.
    row = s.row(MixerRig::browser);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(rig.manager->processes().value()[2].outputDeviceUID, DemoScenario::headphonesUID);
    EXPECT_EQ(row->deviceLabelText(), "Wireless Headphones");
    EXPECT_EQ(row->picker()->currentIndex(), phones);
    EXPECT_EQ(s.presetsMenu()->title(), "Work");  // device and sound leave the preset

    // Sound controls off: only the output line.
    rig.settings->setShowSoundControls(false);
    // Either hidden itself or inside a hidden parent counts as not shown.
    EXPECT_TRUE(row->bandSlider(EQBand::bass)->isHidden() || !row->bandSlider(EQBand::bass)->isVisibleTo(row));
    EXPECT_FALSE(row->picker()->isHidden());
}

// A republish during a volume drag must keep the same slider, its drag and the focus, take a value
// arriving from elsewhere, and call no store method; only the user's next move reports.
TEST_F(SectionFixture, ARepublishDuringADragKeepsTheSliderAndTheFocusAndEchoesNothing) {
    // Records every store call the section makes, as strings, so any echo shows up in the log.
    auto calls = std::make_shared<test::RecordingStoreCalls>();
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light, 460, calls);
    AppListSection& s = *screen.section;
    screen.show();
    AppRowView* browser = s.row(MixerRig::browser);
    browser->expandButton()->click();
    browser->picker()->setFocus();
    const QPointer<TickedSlider> slider = browser->volumeSlider();
    // The press alone reports: the volume at 0.75, then clearing the active preset.
    mouse(*slider, QEvent::MouseButtonPress, xFor(*slider, 0.75));
    ASSERT_TRUE(slider->isDragging());
    EXPECT_EQ(calls->log, (std::vector<std::string>{"setVolume(2203, 0.75)", "setActivePresetID(none)"}));

    // The list republishes: other rows change, the tap manager refreshes, the
    // browser's own volume arrives from elsewhere.
    calls->log.clear();
    // Another row's volume, a refresh, and the browser's own volume and EQ each republish the
    // list.
    rig.manager->setVolume(MixerRig::music, 0.3f);
    rig.manager->refreshProcesses();
    rig.manager->setVolume(MixerRig::browser, 1.5f);
    rig.manager->setEQ(MixerRig::browser, 2, 0, 0);
    // QPointer goes null if the republish deleted the slider.
    ASSERT_FALSE(slider.isNull());
    EXPECT_EQ(s.row(MixerRig::browser)->volumeSlider(), slider.data());
    EXPECT_TRUE(slider->isDragging());
    // The slider shows 1.5, the value set from outside, even mid-drag.
    EXPECT_EQ(slider->value(), 1.5f);
    EXPECT_TRUE(browser->picker()->hasFocus() || screen.focusWidget() == browser->picker());
    EXPECT_TRUE(calls->log.empty()) << calls->log.front();  // showing called nothing

    // 1.02 lies close enough to 1 to snap onto it, so the report is volume 1.
    mouse(*slider, QEvent::MouseMove, xFor(*slider, 1.02));  // snaps
    EXPECT_EQ(calls->log, (std::vector<std::string>{"setVolume(2203, 1)", "setActivePresetID(none)"}));
}

// Entering another row with a row drag moves the dragged row to that place in the store and on
// screen at once, keeping the same row widget and sliding it there.
TEST_F(SectionFixture, DragEnteringAnotherRowMovesTheDraggedRowBeforeAnyDrop) {
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    ASSERT_EQ(shownOrder(s), (std::vector<std::int32_t>{MixerRig::music, MixerRig::call, MixerRig::browser}));
    screen.show();
    // settle lets layout and animations finish so the y positions are final.
    test::settle(screen);
    AppRowView* second = s.row(MixerRig::call);
    AppRowView* third = s.row(MixerRig::browser);
    const int secondY = second->y();

    // The payload belongs to the test, while the section records which row is being dragged.
    std::unique_ptr<QMimeData> payload(s.beginRowDrag(MixerRig::browser));
    // An empty QMimeData lacks the row-drag type.
    EXPECT_FALSE(dragEnter(*third, QMimeData()));  // not our drag's type: refused
    EXPECT_TRUE(dragEnter(*third, *payload));      // its own row: accepted, nothing moves
    EXPECT_EQ(rig.rowIDs(), (std::vector<std::int32_t>{MixerRig::music, MixerRig::call, MixerRig::browser}));
    EXPECT_TRUE(dragEnter(*second, *payload));
    const std::vector<std::int32_t> moved{MixerRig::music, MixerRig::browser, MixerRig::call};
    EXPECT_EQ(rig.rowIDs(), moved);
    EXPECT_EQ(shownOrder(s), moved);
    EXPECT_EQ(s.row(MixerRig::browser), third);  // moved, not rebuilt
    // It slides into place, from where it stood to the second row's place.
    const auto slides = third->findChildren<QPropertyAnimation*>();
    ASSERT_EQ(slides.size(), 1);
    EXPECT_EQ(slides[0]->state(), QAbstractAnimation::Running);
    EXPECT_GT(slides[0]->startValue().toPoint().y(), secondY);
    EXPECT_EQ(slides[0]->endValue().toPoint().y(), secondY);
    test::settle(screen);
    EXPECT_EQ(third->y(), secondY);
    EXPECT_GT(second->y(), secondY);

    // The drop clears the dragging id but keeps the order the enter made; endRowDrag is still
    // called, as the drag source would.
    drop(*second, *payload);
    EXPECT_EQ(s.controller().draggingID(), std::nullopt);
    EXPECT_EQ(rig.rowIDs(), moved);
    s.endRowDrag();
}

// endRowDrag clears the recorded id, so a later plain-text enter is refused and even the old row
// payload, though accepted by type, moves nothing.
TEST_F(SectionFixture, ADragEndedOutsideClearsItsIdSoALaterTextDragMovesNothing) {
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    const std::vector<std::int32_t> before = rig.rowIDs();
    std::unique_ptr<QMimeData> payload(s.beginRowDrag(MixerRig::browser));
    s.endRowDrag();  // dropped outside every row, or cancelled
    EXPECT_EQ(s.controller().draggingID(), std::nullopt);

    QMimeData text;
    text.setText("2203");
    EXPECT_FALSE(dragEnter(*s.row(MixerRig::call), text));
    EXPECT_TRUE(dragEnter(*s.row(MixerRig::call), *payload));  // even our own type finds nothing recorded
    EXPECT_EQ(rig.rowIDs(), before);
}

TEST_F(SectionFixture, DrawerEntriesReorderAmongThemselvesOnly) {
    // A rig with three pinned bundles, so that after the exits three entries wait in the drawer.
    MixerRig pinnedMany({"org.tembrel.demo.Editor", "org.tembrel.demo.Browser", "us.zoom.xos"});
    // The renderer and the call exit, so the browser (still open) and the call wait in the drawer.
    pinnedMany.ws.removeRunningApplication(2203);
    pinnedMany.ws.removeRunningApplication(2304);
    pinnedMany.ws.install("us.zoom.xos", {"/usr/share/applications/us.zoom.xos.desktop", "Video Call", AppIcon{"camera-web"}});
    // The manager sees the exits only after a refresh.
    pinnedMany.manager->refreshProcesses();
    test::ListScreen screen(pinnedMany.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    // Opens the drawer before its entries are read.
    s.drawer()->headerButton()->click();
    std::vector<PinnedEntryView*> entries = s.drawer()->entryViews();
    ASSERT_EQ(entries.size(), 3u) << "playing rows: " << pinnedMany.rowIDs().size();
    const std::string first = entries[0]->bundleID();
    const std::string last = entries[2]->bundleID();

    std::unique_ptr<QMimeData> rowPayload(s.beginRowDrag(MixerRig::music));
    EXPECT_TRUE(dragEnter(*entries[0], *rowPayload));  // a row's drag never moves an entry
    EXPECT_EQ(s.drawer()->entryViews()[0]->bundleID(), first);
    drop(*entries[0], *rowPayload);
    EXPECT_EQ(s.controller().draggingID(), MixerRig::music);  // a drop on an entry ends only the drawer's drag
    s.endRowDrag();

    // A pinned drag entering the first entry moves the dragged entry there at once, before any
    // drop.
    std::unique_ptr<QMimeData> payload(s.beginPinnedDrag(last));
    EXPECT_TRUE(dragEnter(*entries[0], *payload));
    EXPECT_EQ(s.drawer()->entryViews()[0]->bundleID(), last);
    drop(*entries[0], *payload);
    // The drop clears the pinned drag id; endPinnedDrag then finishes the drag from the source
    // side.
    EXPECT_EQ(s.controller().draggingPinnedID(), std::nullopt);
    s.endPinnedDrag();
}

// Two screens over one rig share the drawer's open flag, stored in the defaults, so opening it in
// one opens it in the other, while expanded rows stay per view.
TEST_F(SectionFixture, TwoViewsSharingTheDrawerFlagFollowEachOther) {
    test::ListScreen window(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    test::ListScreen popover(rig.stores(), ThemeLook::named("green"), ColorScheme::dark, 360);
    PinnedDrawerView* a = window.section->drawer();
    PinnedDrawerView* b = popover.section->drawer();
    EXPECT_FALSE(a->entriesShown());
    EXPECT_FALSE(b->entriesShown());
    EXPECT_EQ(a->headerButton()->toolTip(), "Show pinned apps that aren't playing");

    a->headerButton()->click();
    EXPECT_TRUE(a->entriesShown());
    EXPECT_TRUE(b->entriesShown());
    EXPECT_EQ(b->chevronSymbol(), "chevron.up");
    EXPECT_EQ(b->headerButton()->toolTip(), "Hide pinned apps");
    EXPECT_EQ(rig.defaults.boolValue("Tembrel.pinnedDrawerOpen"), true);

    // Open rows are each view's own.
    window.section->row(MixerRig::music)->expandButton()->click();
    EXPECT_FALSE(window.section->row(MixerRig::music)->optionsBlock()->isHidden());
    EXPECT_TRUE(popover.section->row(MixerRig::music)->optionsBlock()->isHidden());

    popover.show();
    test::saveScreenshot(popover, "rows-narrow-green-dark");

    b->headerButton()->click();
    EXPECT_FALSE(a->entriesShown());
}

// The editor is open but not playing, so it waits in the drawer: Show activates its running
// process, and unpinning empties the pinned-inactive list, which hides the whole drawer.
TEST_F(SectionFixture, DrawerEntryShowsItsStateAndItsButtonsCallTheManager) {
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    s.drawer()->headerButton()->click();
    ASSERT_EQ(s.drawer()->entryViews().size(), 1u);
    PinnedEntryView* editor = s.drawer()->entryViews()[0];
    EXPECT_EQ(editor->statusText(), QString::fromUtf8("Open \u00b7 not playing"));
    EXPECT_EQ(editor->openButton()->text(), "Show");
    EXPECT_EQ(editor->levelText(), "100%");
    editor->openButton()->click();
    ASSERT_EQ(rig.ws.activated().size(), 1u);
    EXPECT_EQ(rig.ws.activated()[0].processIdentifier, 2405);

    editor->unpinButton()->click();
    EXPECT_TRUE(rig.manager->pinnedInactive().value().empty());
    EXPECT_TRUE(s.drawer()->isHidden());  // no divider, no header
}

// Removing every process leaves an empty list that shows the empty text while the drawer stays;
// the text then follows the audio server going away and coming back.
TEST_F(SectionFixture, AnEmptyListShowsTheEmptyTextAndStillTheDrawer) {
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    AppListSection& s = *screen.section;
    const QPointer<AppRowView> gone = s.row(MixerRig::call);
    // Stopping playback alone keeps the rows; exiting the applications removes them.
    for (std::int32_t pid : {2101, 2203, 2304}) rig.hw.setProcessPlaying(rig.handles.processes.at(pid), false);
    rig.manager->refreshProcesses();
    // Silent processes keep their taps; only exited ones leave. Exit them.
    for (std::int32_t pid : {2101, 2202, 2203, 2304}) rig.ws.removeRunningApplication(pid);
    rig.manager->refreshProcesses();
    // Rows are removed by deferred deletion, so the pending deletes must run before the QPointer
    // reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(s.emptyTextShown());
    EXPECT_FALSE(s.hintShown());
    EXPECT_FALSE(s.drawer()->isHidden());
    EXPECT_EQ(s.drawer()->countText(), "1");  // the editor; Music is neither running nor installed
    EXPECT_EQ(s.emptyText(), "No apps are currently playing audio.");
    test::saveScreenshot(screen, "rows-empty-blue-light");

    // The audio server goes away and comes back: the one line says why the list is empty.
    rig.devices->startListening();
    rig.hw.setServerRunning(false);
    // Runs the virtual loop until idle, so the server change is delivered before the text is read.
    rig.vt.runUntilIdle();
    EXPECT_TRUE(s.emptyTextShown());
    EXPECT_EQ(s.emptyText(), "The audio server is not running.");
    test::saveScreenshot(screen, "rows-empty-server-away-blue-light");
    rig.hw.setServerRunning(true);
    rig.vt.runUntilIdle();
    EXPECT_EQ(s.emptyText(), "No apps are currently playing audio.");
}

// Applying a preset sets the rows' levels and the master gain and unmutes the master. Saving runs
// the injected prompt, reads the levels after it returns and updates the preset whose name matches
// ignoring blanks and case. Deleting removes it, and the title returns to Presets.
TEST_F(SectionFixture, PresetsMenuAppliesSavesAndDeletes) {
    rig.presets->save("Quiet", {{"org.tembrel.demo.Music", {0.25f, false}}}, 0.5f);
    // With no active preset, the title starts as Presets.
    rig.presets->setActivePresetID(std::nullopt);
    int prompts = 0;
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light, 460, nullptr,
                            [&](const PresetsMenuModel::SavePrompt& p) {
                                ++prompts;
                                EXPECT_EQ(p.title, "Save Preset");
                                // Levels change while the prompt is open.
                                rig.manager->setVolume(MixerRig::call, 0.4f);
                                return ThemedPromptResult::save("  quiet ");
                            });
    PresetsMenu* menu = screen.section->presetsMenu();
    EXPECT_EQ(menu->title(), "Presets");
    rig.master->setIsMuted(true);

    std::unique_ptr<QMenu> built(menu->buildMenu());
    // With one preset, the menu holds the preset, a divider, the save action and the delete
    // submenu, in that order.
    built->actions()[0]->trigger();  // "Quiet"
    EXPECT_EQ(menu->title(), "Quiet");
    EXPECT_EQ(screen.section->row(MixerRig::music)->levelText(), "25%");
    EXPECT_FLOAT_EQ(rig.master->gain().value(), 0.5f);
    EXPECT_FALSE(rig.master->isMuted().value());

    built.reset(menu->buildMenu());
    built->actions()[2]->trigger();  // "Save Current Levels…": same name in other case updates it
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(rig.presets->presets().value().size(), 1u);
    // The 0.4 set during the prompt is in the saved levels, so they were read after the prompt
    // closed.
    EXPECT_EQ(rig.presets->presets().value()[0].levels.at("us.zoom.xos").volume, 0.4f);
    // The title takes the saved name trimmed, in its new case.
    EXPECT_EQ(menu->title(), "quiet");

    built.reset(menu->buildMenu());
    QMenu* deleteMenu = built->actions()[3]->menu();
    ASSERT_NE(deleteMenu, nullptr);
    deleteMenu->actions()[0]->trigger();
    EXPECT_TRUE(rig.presets->presets().value().empty());
    EXPECT_EQ(menu->title(), "Presets");
}

// Real mouse input through the list's window: a press on the knob, off its
// centre, grabs it where it was pressed and reports nothing; a move carries it
// by as far as the pointer went.
TEST_F(SectionFixture, APressOnTheKnobGrabsItAndOnlyAMoveReports) {
    // The volume starts at 0.46 with Work active, so any report would show as a changed volume or
    // a title of Presets.
    rig.manager->setVolume(MixerRig::browser, 0.46f);
    rig.presets->save("Work", rig.manager->currentLevels(), 1.0f);
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    screen.show();
    AppListSection& s = *screen.section;
    TickedSlider* slider = s.row(MixerRig::browser)->volumeSlider();
    auto volume = [&] {
        for (const AudioProcess& p : rig.manager->processes().value())
            if (p.id == MixerRig::browser) return p.volume;
        return -1.0f;
    };
    // knobX gives the knob's centre for 0.46 at the slider's current width.
    const double knob = slider->model().knobX(0.46f, slider->width());
    // Presses 4 px right and then left of the knob centre, both still on the knob.
    for (int off : {4, -4}) {
        // The point is mapped into the window because the events go through the window handle, as
        // real input does.
        const QPoint press = slider->mapTo(&screen, QPoint(static_cast<int>(std::lround(knob)) + off, 10));
        QTest::mousePress(screen.windowHandle(), Qt::LeftButton, {}, press);
        EXPECT_EQ(volume(), 0.46f) << off;
        EXPECT_EQ(slider->value(), 0.46f) << off;
        EXPECT_EQ(s.presetsMenu()->title(), "Work") << off;
        QTest::mouseRelease(screen.windowHandle(), Qt::LeftButton, {}, press);
        EXPECT_EQ(volume(), 0.46f) << off;
        EXPECT_EQ(s.presetsMenu()->title(), "Work") << off;
    }

    const QPoint press = slider->mapTo(&screen, QPoint(static_cast<int>(std::lround(knob)) + 4, 10));
    QTest::mousePress(screen.windowHandle(), Qt::LeftButton, {}, press);
    QTest::mouseMove(screen.windowHandle(), press + QPoint(30, 0));
    // The expected value is at knob + 30, not at press + 30: the grab keeps the 4 px offset
    // between pointer and knob.
    const float moved = slider->model().valueAt(knob + 30, slider->width());
    EXPECT_NEAR(volume(), moved, 1e-5);
    EXPECT_EQ(slider->value(), volume());
    EXPECT_EQ(s.presetsMenu()->title(), "Presets");
    QTest::mouseRelease(screen.windowHandle(), Qt::LeftButton, {}, press + QPoint(30, 0));
    EXPECT_NEAR(volume(), moved, 1e-5);
}

// A name with '&' in it is shown as written, never as a keyboard mnemonic.
TEST_F(SectionFixture, PresetNamesWithAmpersandsAreShownAsWritten) {
    // A single '&', a doubled one and a leading one; the last saved becomes active, hence the
    // title &Home.
    const std::vector<std::string> names{"Rock & Roll", "R&&B", "&Home"};
    for (const std::string& n : names) rig.presets->save(n, rig.manager->currentLevels(), 1.0f);
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    PresetsMenu* menu = screen.section->presetsMenu();
    EXPECT_EQ(menu->title(), "&Home");
    std::unique_ptr<QMenu> built(menu->buildMenu());
    QMenu* deleteMenu = built->actions().back()->menu();
    ASSERT_NE(deleteMenu, nullptr);
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (QAction* a : {built->actions()[static_cast<int>(i)], deleteMenu->actions()[static_cast<int>(i)]}) {
            // How the menu reads its title: '&' marks a mnemonic, "&&" stands for '&'.
            EXPECT_EQ(a->iconText().toStdString(), names[i]);
            // An empty mnemonic means every '&' in the action text was escaped.
            EXPECT_TRUE(QKeySequence::mnemonic(a->text()).isEmpty()) << names[i];
        }
    }
}

// Opening the presets menu runs the loop in tracking mode, so default-mode timers wait until it
// closes; the queued timer reads the open popup and then closes it.
TEST_F(SectionFixture, TimersOfTheDefaultModeWaitWhileThePresetsMenuIsOpen) {
    test::ListScreen screen(rig.stores(), ThemeLook::named("blue"), ColorScheme::light);
    screen.show();
    std::optional<RunLoopMode> modeWhileOpen;
    QStringList items;
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(open, nullptr);
        modeWhileOpen = rig.vt.loop.mode();
        for (QAction* a : open->actions()) items << a->text();
        open->close();
    });
    // click returns only once the popup is closed, so modeWhileOpen and items are set by then.
    screen.section->presetsMenu()->click();
    EXPECT_EQ(modeWhileOpen, RunLoopMode::tracking);
    // With no presets: the placeholder item, a divider with empty text and the save action.
    EXPECT_EQ(items, (QStringList{"No presets yet", "", QString::fromUtf8("Save Current Levels\u2026")}));
    EXPECT_EQ(rig.vt.loop.mode(), RunLoopMode::defaultMode);
}

// The prompt callback destroys the whole screen, menu included; the save still happens, with the
// name from the prompt and the levels read after it.
TEST_F(SectionFixture, AViewGoneDuringTheSavePromptStillSavesTheLevelsReadAfterwards) {
    std::unique_ptr<test::ListScreen> screen;
    screen = std::make_unique<test::ListScreen>(rig.stores(), ThemeLook::named("blue"), ColorScheme::light, 460,
                                                nullptr, [&](const PresetsMenuModel::SavePrompt&) {
                                                    screen.reset();  // the view is rebuilt while the prompt is open
                                                    rig.manager->setVolume(MixerRig::call, 0.4f);
                                                    return ThemedPromptResult::save("Late");
                                                });
    // A QPointer, because the menu dies with the screen while the prompt is open.
    const QPointer<QMenu> built = screen->section->presetsMenu()->buildMenu();
    ASSERT_EQ(built->actions().size(), 3);  // "No presets yet", divider, save
    built->actions()[2]->trigger();
    // screen.reset() inside the prompt left it null.
    EXPECT_EQ(screen, nullptr);
    EXPECT_TRUE(built.isNull());
    ASSERT_EQ(rig.presets->presets().value().size(), 1u);
    EXPECT_EQ(rig.presets->presets().value()[0].name, "Late");
    EXPECT_EQ(rig.presets->presets().value()[0].levels.at("us.zoom.xos").volume, 0.4f);
}

}  // namespace
}  // namespace tembrel
