#pragma once

#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The feature switches several parts of the program read. Each is read at
// creation and again when it comes from outside, and stored again on every
// assignment. Main thread only.
class AppSettings {
public:
    static constexpr const char* autoDuckKey = "Tembrel.autoDuck";
    static constexpr const char* duckLevelKey = "Tembrel.duckLevel";
    static constexpr const char* showSoundControlsKey = "Tembrel.showSoundControls";
    static constexpr const char* scrollToAdjustKey = "Tembrel.scrollToAdjust";
    static constexpr const char* shortcutsEnabledKey = "Tembrel.shortcutsEnabled";

    static constexpr float defaultDuckLevel = 0.3f;
    // The range the settings offer; a stored level outside it is brought inside.
    static constexpr float minDuckLevel = 0.1f;
    static constexpr float maxDuckLevel = 0.8f;

    explicit AppSettings(Preferences& defaults);

    const Published<bool>& autoDuckEnabled() const { return autoDuckEnabled_; }
    const Published<float>& duckLevel() const { return duckLevel_; }
    const Published<bool>& showSoundControls() const { return showSoundControls_; }
    const Published<bool>& scrollToAdjust() const { return scrollToAdjust_; }
    const Published<bool>& shortcutsEnabled() const { return shortcutsEnabled_; }

    // Each publishes the value, then stores it.
    void setAutoDuckEnabled(bool on);
    void setDuckLevel(float level);
    void setShowSoundControls(bool on);
    void setScrollToAdjust(bool on);
    void setShortcutsEnabled(bool on);

private:
    void assign(Published<bool>& property, const char* key, bool value);
    void reload();

    Preferences& defaults_;
    Published<bool> autoDuckEnabled_;
    Published<float> duckLevel_;
    Published<bool> showSoundControls_;
    Published<bool> scrollToAdjust_;
    Published<bool> shortcutsEnabled_;
    Cancellable reloading_;
};

}  // namespace tembrel
