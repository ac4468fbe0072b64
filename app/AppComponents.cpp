/*
 * Makes each store and manager the delegate's initializer asks for, handing each only the parts of
 * the environment it needs. Most are made directly from the preferences; the level meter, output
 * device, master volume and tap manager come from their own create functions. The master volume
 * store is built on the output device store it is given, and the tap manager on both plus the
 * shared settings, so the caller makes the device store first. services() hands out the program's
 * one shared instance.
 */
#include "app/AppComponents.h"

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "app/appearance/DonationStore.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "app/system/LaunchAtLoginManager.h"
#include "engine/devices/AudioLevelMeter.h"

namespace tembrel {

std::shared_ptr<MediaKeyMonitor> AppComponents::makeMediaKeyMonitor() {
    // Passed straight through from the shell parts.
    return environment_.shell.makeMediaKeyMonitor();
}

std::shared_ptr<AppIconManager> AppComponents::makeAppIconManager() {
    return std::make_shared<AppIconManager>(environment_.defaults, environment_.applicationIcon);
}

std::shared_ptr<AppearanceStore> AppComponents::makeAppearanceStore() {
    return std::make_shared<AppearanceStore>(environment_.defaults);
}

std::shared_ptr<LevelMeterStore> AppComponents::makeLevelMeterStore() {
    // The shared meter cell exists from here on, before any tap can raise it.
    return LevelMeterStore::create(AudioLevelMeter::shared(), environment_.loop);
}

std::shared_ptr<DonationStore> AppComponents::makeDonationStore() {
    return std::make_shared<DonationStore>(environment_.defaults);
}

std::shared_ptr<LaunchAtLoginManager> AppComponents::makeLaunchAtLoginManager() {
    return std::make_shared<LaunchAtLoginManager>(environment_.loginItems);
}

std::shared_ptr<MenuBarIconStyleStore> AppComponents::makeMenuBarIconStyleStore() {
    return std::make_shared<MenuBarIconStyleStore>(environment_.defaults);
}

std::shared_ptr<OutputDeviceStore> AppComponents::makeOutputDeviceStore() {
    return OutputDeviceStore::create(environment_.hardware, environment_.defaults, environment_.loop);
}

std::shared_ptr<MasterVolumeStore> AppComponents::makeMasterVolumeStore(std::shared_ptr<OutputDeviceStore> devices) {
    // The parameter is a copy, so moving it leaves the caller's pointer intact; both share the
    // store.
    return MasterVolumeStore::create(std::move(devices), environment_.hardware, environment_.defaults);
}

AppServices& AppComponents::services() {
    // Only the first call's arguments count; later calls return that same instance and ignore a
    // different environment's preferences or makers.
    return AppServices::shared(environment_.defaults, environment_.serviceMakers);
}

std::shared_ptr<ProcessTapManager> AppComponents::makeProcessTapManager(std::shared_ptr<MasterVolumeStore> master,
                                                                        std::shared_ptr<OutputDeviceStore> devices,
                                                                        const AppSettings& settings) {
    // The responsibility function comes from the environment and is the platform's own unless a
    // test replaced it.
    return ProcessTapManager::create(std::move(master), std::move(devices), settings, environment_.hardware,
                                     environment_.workspace, environment_.defaults, environment_.loop,
                                     environment_.responsibility);
}

}  // namespace tembrel
