#pragma once

#include <functional>
#include <memory>

#include "engine/settings/AppSettings.h"
#include "engine/settings/PresetStore.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

class HotKeyManager;
class UpdaterManager;

// The four services views reach without going through the delegate: the
// feature settings, the presets, the global shortcuts and the updater. Made
// in that order; none is ever replaced. Main thread only.
class AppServices {
public:
    // How the two services that need more than the preferences are made.
    struct Makers {
        std::function<std::shared_ptr<HotKeyManager>()> hotKeys;
        std::function<std::shared_ptr<UpdaterManager>()> updater;
    };

    AppServices(Preferences& defaults, const Makers& makers);
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    AppSettings& settings() const { return *settings_; }
    PresetStore& presets() const { return *presets_; }
    HotKeyManager& hotKeys() const { return *hotKeys_; }
    UpdaterManager& updater() const { return *updater_; }

    // The program's one instance: the first call makes it (later calls return
    // it and ignore their arguments), and it is never destroyed.
    static AppServices& shared(Preferences& defaults, const Makers& makers);
    // The instance made by the first call above; it must have been made.
    static AppServices& shared();

private:
    std::shared_ptr<AppSettings> settings_;
    std::shared_ptr<PresetStore> presets_;
    std::shared_ptr<HotKeyManager> hotKeys_;
    std::shared_ptr<UpdaterManager> updater_;
};

}  // namespace tembrel
