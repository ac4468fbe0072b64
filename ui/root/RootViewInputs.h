#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/DonationStore.h"
#include "ui/header/model/DisplayModeBinding.h"
#include "ui/mixer/model/MixerStores.h"

class QWidget;

namespace tembrel {

// What the settings panel is built with, besides the stores its maker holds.
struct SettingsPanelInputs {
    bool showTroubleshooting = false;
    bool showMenuBarIconSetting = false;
    std::function<void()> onOpenSetup;
    std::function<void()> onRestartApp;
};

// Builds the settings panel as a child of parent; the program supplies it
// (it holds the stores only the panel uses). Without one the settings button
// opens nothing.
using SettingsPanelMaker = std::function<QWidget*(const SettingsPanelInputs&, QWidget* parent)>;

// What the window's root view and the popover content are made with: the
// stores they show and pass on, the display-mode binding and the callbacks.
struct RootViewInputs {
    MixerStores mixer;
    std::shared_ptr<AppIconManager> iconManager;
    std::shared_ptr<AppearanceStore> appearanceStore;
    std::shared_ptr<DonationStore> donationStore;
    DisplayModeBinding displayMode;
    std::function<void()> onOpenSetup;   // reopens the setup at its permissions step
    std::function<void()> onRestartApp;  // relaunches the program
    SettingsPanelMaker makeSettingsPanel;
    // How the donation page is opened; the desktop's browser when none is given.
    std::function<void(const std::string&)> openURL;
};

}  // namespace tembrel
