/*
 * Builds, for each test, the demo mixer together with the icon, appearance, donation and level
 * stores that the window and popover read, and hands them to a view through inputs(). Every
 * callback in those inputs records into the rig instead of acting, so tests assert on the fields
 * afterwards. Several initializers read mixer.defaults, mixer.vt.loop and meter, so mixer and
 * meter must stay declared before the stores.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/DonationStore.h"
#include "engine/devices/AudioLevelMeter.h"
#include "engine/devices/LevelMeterStore.h"
#include "ui/mixer/MixerRig.h"
#include "ui/root/RootViewInputs.h"

namespace tembrel::test {

// The window icon, recorded instead of shown.
struct RecordedIcon : ApplicationIcon {
    std::vector<std::string> set;
    // Every name counts as available, so any theme can be set.
    bool hasImage(const std::string&) const override { return true; }
    // The names are kept in call order.
    void setIcon(const std::string& name) override { set.push_back(name); }
};

// The demo's mixer plus the stores the root views show: theme, appearance,
// donation banner, level meter and the display mode with its setter.
struct RootRig {
    MixerRig mixer;
    AudioLevelMeter meter;
    std::shared_ptr<AppIconManager> icons =
        std::make_shared<AppIconManager>(mixer.defaults, std::make_shared<RecordedIcon>());
    std::shared_ptr<AppearanceStore> appearance = std::make_shared<AppearanceStore>(mixer.defaults);
    std::shared_ptr<DonationStore> donation = std::make_shared<DonationStore>(mixer.defaults);
    // This reads meter and the mixer's loop, which are built first because they are declared
    // above.
    std::shared_ptr<LevelMeterStore> levels = LevelMeterStore::create(meter, mixer.vt.loop);
    Published<AppDisplayMode> displayMode{AppDisplayMode::window};
    std::vector<AppDisplayMode> modeWrites;
    std::vector<SettingsPanelInputs> panelsMade;
    std::vector<std::string> opened;
    int restarts = 0;
    int setups = 0;

    RootViewInputs inputs() {
        RootViewInputs in;
        in.mixer = mixer.stores();
        in.iconManager = icons;
        in.appearanceStore = appearance;
        in.donationStore = donation;
        // The setter both records the write and publishes it, so a toggle in one view reaches
        // every view built from the same rig.
        in.displayMode = {&displayMode, [this](AppDisplayMode m) {
                              modeWrites.push_back(m);
                              displayMode = m;
                          }};
        in.onOpenSetup = [this] { ++setups; };
        in.onRestartApp = [this] { ++restarts; };
        // Each panel is fixed at 300 by 200 and parented, so the parent deletes it.
        in.makeSettingsPanel = [this](const SettingsPanelInputs& p, QWidget* parent) -> QWidget* {
            panelsMade.push_back(p);
            auto* panel = new QWidget(parent);
            panel->setFixedSize(300, 200);
            return panel;
        };
        in.openURL = [this](const std::string& url) { opened.push_back(url); };
        return in;
    }

    // Music, the browser and the call playing, with a level on the meter.
    void play(float level) {
        // One tick carries the raised level into the store, so a test can read it right away.
        meter.raise(level);
        levels->tick();
    }
};

}  // namespace tembrel::test
