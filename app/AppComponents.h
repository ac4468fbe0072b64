#pragma once

#include <memory>

#include "app/AppServices.h"
#include "app/ShellParts.h"
#include "engine/devices/LevelMeterStore.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "engine/taps/ProcessTapManager.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/PassthroughSubject.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/Preferences.h"
#include "platform/workspace/Responsibility.h"
#include "platform/workspace/Workspace.h"

namespace tembrel {

class AppIconManager;
class AppearanceStore;
class ApplicationIcon;
class DonationStore;
class LaunchAtLoginManager;
class LoginItemService;
class MenuBarIconStyleStore;

// What the program runs on: the hardware and the desktop, the preferences, the
// main queue, the did-wake notification and the parts the views provide.
struct AppEnvironment {
    AudioHardware& hardware;
    Workspace& workspace;
    Preferences& defaults;
    RunLoop& loop;
    PassthroughSubject<Void>& didWake;
    ShellParts shell;
    std::shared_ptr<ApplicationIcon> applicationIcon;
    std::shared_ptr<LoginItemService> loginItems;
    AppServices::Makers serviceMakers;
    // Which process answers for a helper process; the platform's own by default.
    ResponsibilityFunction responsibility = lookUpResponsibilityFunction();
};

// Makes each store and manager the delegate's initializer asks for, in the
// order it asks. Tests derive from it to watch or replace single parts.
class AppComponents {
public:
    explicit AppComponents(AppEnvironment environment) : environment_(std::move(environment)) {}
    virtual ~AppComponents() = default;
    AppComponents(const AppComponents&) = delete;
    AppComponents& operator=(const AppComponents&) = delete;

    const AppEnvironment& environment() const { return environment_; }

    virtual std::shared_ptr<MediaKeyMonitor> makeMediaKeyMonitor();
    virtual std::shared_ptr<AppIconManager> makeAppIconManager();
    virtual std::shared_ptr<AppearanceStore> makeAppearanceStore();
    virtual std::shared_ptr<LevelMeterStore> makeLevelMeterStore();
    virtual std::shared_ptr<DonationStore> makeDonationStore();
    virtual std::shared_ptr<LaunchAtLoginManager> makeLaunchAtLoginManager();
    virtual std::shared_ptr<MenuBarIconStyleStore> makeMenuBarIconStyleStore();
    virtual std::shared_ptr<OutputDeviceStore> makeOutputDeviceStore();
    virtual std::shared_ptr<MasterVolumeStore> makeMasterVolumeStore(std::shared_ptr<OutputDeviceStore> devices);
    // The first use of the shared services makes them.
    virtual AppServices& services();
    virtual std::shared_ptr<ProcessTapManager> makeProcessTapManager(std::shared_ptr<MasterVolumeStore> master,
                                                                     std::shared_ptr<OutputDeviceStore> devices,
                                                                     const AppSettings& settings);

private:
    AppEnvironment environment_;
};

}  // namespace tembrel
