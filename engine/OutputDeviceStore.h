#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/OutputDevice.h"
#include "platform/audio/AudioHardware.h"
#include "platform/core/PassthroughSubject.h"
#include "platform/core/Published.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// The registry of output devices and of the device the engine plays to: the
// list (with nicknames, sorted), the user's selection and pinned fallback,
// the Bluetooth auto-switch, and the system default output. Main thread only.
class OutputDeviceStore : public std::enable_shared_from_this<OutputDeviceStore> {
public:
    // Reads the stored keys and enumerates the devices; the list is published
    // on a later turn of the run loop.
    static std::shared_ptr<OutputDeviceStore> create(AudioHardware& hardware, Preferences& defaults,
                                                     RunLoop& loop = RunLoop::main());
    ~OutputDeviceStore();

    // Published state.
    const Published<std::vector<OutputDevice>>& availableDevices() const { return availableDevices_; }
    const Published<std::optional<std::string>>& selectedDeviceUID() const { return selectedDeviceUID_; }
    const Published<std::optional<std::string>>& defaultDeviceUID() const { return defaultDeviceUID_; }
    const Published<std::map<std::string, std::string>>& nicknames() const { return nicknames_; }
    const Published<bool>& autoSwitchToBluetooth() const { return autoSwitchToBluetooth_; }
    // Fired when the system default output changes.
    PassthroughSubject<Void>& systemDefaultOutputChanged() { return systemDefaultOutputChanged_; }

    // Settable properties: each assignment publishes, then stores.
    void setSelectedDeviceUID(std::optional<std::string> uid);
    void setDefaultDeviceUID(std::optional<std::string> uid);
    void setAutoSwitchToBluetooth(bool on);

    void refreshDevices(bool isInitial);
    std::optional<AudioObjectID> targetDeviceID() const;
    std::optional<std::string> deviceUID(AudioObjectID device) const;
    std::optional<AudioObjectID> deviceID(const std::string& uid) const;
    bool isDeviceAvailable(const std::string& uid) const;
    bool isTargetPinnedAsDefault() const;
    void togglePinnedDefault();
    void setNickname(std::optional<std::string> name, const std::string& uid);
    void revertSelectionToDefault();

    // System default output and notifications.
    bool applySelectedDeviceAsSystemDefault();
    bool setSystemDefaultOutputDevice(AudioObjectID device);
    void verifySystemDefaultOutput();
    void startListening();
    void stopListening();

    int selectedDeviceMissingCount() const { return selectedDeviceMissingCount_; }

private:
    OutputDeviceStore(AudioHardware& hardware, Preferences& defaults, RunLoop& loop);
    // ... implementation fields
};

}  // namespace tembrel
