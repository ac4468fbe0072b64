#pragma once

#include <memory>
#include <vector>

#include "app/permissions/AudioRecordingPermission.h"
#include "app/permissions/InputMonitoringPermission.h"
#include "platform/core/RunLoop.h"
#include "ui/settings/model/SettingsEntries.h"
#include "ui/settings/model/SettingsPanelInputs.h"
#include "ui/settings/model/SettingsTexts.h"

namespace tembrel {

// The settings panel's rules. It keeps nothing of its own beyond its two
// permission objects: every control writes a store or calls a callback.
// Main thread only.
class SettingsPanelModel {
public:
    explicit SettingsPanelModel(SettingsPanelConfig config, RunLoop& mainQueue = RunLoop::main());
    ~SettingsPanelModel();
    SettingsPanelModel(const SettingsPanelModel&) = delete;
    SettingsPanelModel& operator=(const SettingsPanelModel&) = delete;

    const SettingsPanelConfig& config() const { return config_; }
    AudioRecordingPermission& audioPermission() { return audioPermission_; }
    InputMonitoringPermission& inputPermission() { return inputPermission_; }

    bool updatesAvailable() const;
    std::vector<SettingsEntry> entries() const;
    bool duckLevelRowShown() const;
    std::vector<SupportLink> links() const;

    // Each time the panel is shown: the permissions and the login item are
    // read again on a later turn of the main queue.
    void onShown();
    // Both permissions read again; the login-item switch follows the
    // service's state, set only when it differs.
    void refreshStatus();

    // The controls.
    void selectTheme(AppIconTheme theme);
    void selectAppearance(AppearanceMode mode);
    // A user's pick: stored, then the program restarts to show the new icon.
    // Picking the style already stored changes nothing.
    void selectMenuBarIconStyle(MenuBarIconStyle style);
    void setAutoSwitch(bool on);
    void setOpenAtLogin(bool on);
    void setAutoDuck(bool on);
    void setDuckLevel(float level);
    void setShowSoundControls(bool on);
    void setScrollToAdjust(bool on);
    void openShortcuts();
    void editPermissions();
    void openLink(const SupportLink& link);
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    void checkForUpdates();
    void restart();
    void quit();

private:
    SettingsPanelConfig config_;
    RunLoop& mainQueue_;
    AudioRecordingPermission audioPermission_;
    InputMonitoringPermission inputPermission_;
    std::shared_ptr<WorkItem> pendingRefresh_;
};

}  // namespace tembrel
