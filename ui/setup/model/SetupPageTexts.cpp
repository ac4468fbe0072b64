/*
 * Supplies the fixed texts of the setup pages, passing desktop-dependent wording through
 * platformText. The option rows and tips are built once in function-local statics and returned by
 * reference, so every caller shares one copy for the program's life. The keyboard tip reads the
 * hot-key manager's default combos when it is first built.
 */
#include "ui/setup/model/SetupPageTexts.h"

#include "app/shortcuts/HotKeyManager.h"
#include "ui/common/model/PlatformTexts.h"

namespace tembrel {

namespace {

// The tip names the default keys as the shortcut editor shows them.
std::string defaultKeys(ShortcutAction action) { return HotKeyManager::defaultCombos().at(action).displayString(); }

}  // namespace

SetupWelcomeTexts setupWelcomeTexts() {
    // Only the body and the privacy line go through platformText; the title is used as it stands.
    return {"Welcome to Tembrel",
            platformText("Per-app volume with boost past 100%, and software volume control for external speakers that "
                         "don't have their own — from a window or your menu bar, whichever you prefer."),
            platformText("Everything stays on your Mac. No accounts, no tracking, no data collected.")};
}

const std::vector<SetupOptionRow>& setupOptionRows() {
    // Built on the first call; the order here is the features page's screen order, and each row's
    // option says which switch it drives.
    static const std::vector<SetupOptionRow> rows = {
        {SetupOption::openAtLogin, "Open at login",
         "Start Tembrel automatically when you log in, so it's always ready."},
        {SetupOption::lowerDuringCalls, "Lower other apps during calls",
         "Turns music and videos down while someone's talking in Zoom, Teams, Discord, Slack or Skype."},
        {SetupOption::showSoundControls, "Show sound controls",
         "Bass, treble and voice options for each app. Turn off if you just want volume."},
        {SetupOption::scrollOnIcon, platformText("Scroll on menu bar icon"),
         platformText("Scroll over the menu bar icon to change the output volume.")},
    };
    return rows;
}

const std::vector<SetupTip>& setupTips() {
    // The shortcut tip joins the two default combos with " / " when the vector is first built, so
    // it shows the defaults, not any keys the user has since set.
    static const std::vector<SetupTip> tips = {
        {"pin", "Pin apps",
         "Pinned apps sit at the top while playing, and wait in a Pinned drawer when they're not — even if "
         "closed."},
        {"chevron.down.circle", "Per-app options",
         "Click the arrow on any app to send it to its own speakers or headphones, and tweak its sound."},
        {"slider.horizontal.3", "Presets",
         "Save sets of levels like “Work” or “Gaming” from the Presets menu and switch in one click."},
        {"keyboard", "Keyboard shortcuts",
         defaultKeys(ShortcutAction::appVolumeUp) + " / " + defaultKeys(ShortcutAction::appVolumeDown) +
             " change the volume of the app you're using. Customise them in Settings."},
    };
    return tips;
}

std::string displayModeSegmentTitle(AppDisplayMode mode) {
    // Only the menu-bar title needs the desktop's wording; "Window" is the same everywhere.
    return mode == AppDisplayMode::window ? "Window" : platformText("Menu Bar");
}

std::string displayModeCaption(AppDisplayMode mode) {
    // Any mode other than window gets the menu-bar caption.
    if (mode == AppDisplayMode::window)
        return platformText("A normal window with a Dock icon. You can switch to menu bar only any time.");
    return platformText(
        "Tucked away in the menu bar, with no Dock icon. Click the icon at the top of the screen to open it.");
}

// Does not take the picked mode, so the ready page reads the same after either choice.
std::string setupReadyText() {
    return platformText(
        "Tembrel opens as a window by default — you can switch to menu bar only, or back, anytime from Settings.");
}

}  // namespace tembrel
