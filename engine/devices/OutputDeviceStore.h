#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/devices/OutputDevice.h"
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
    static constexpr const char* selectionKey = "Tembrel.selectedOutputDeviceUID";
    static constexpr const char* defaultKey = "Tembrel.defaultOutputDeviceUID";
    static constexpr const char* nicknamesKey = "Tembrel.deviceNicknames";
    static constexpr const char* autoSwitchKey = "Tembrel.autoSwitchToBluetooth";
    // Our own private aggregate devices carry this prefix (U+2013 en dash).
    static constexpr const char* privateDevicePrefix = "Tembrel \u2013 ";
    static constexpr Duration refreshInterval = std::chrono::seconds(10);
    static constexpr Duration verifyDelay = std::chrono::milliseconds(300);

    // Reads the stored keys and enumerates the devices; the list is published
    // on a later turn of the run loop.
    static std::shared_ptr<OutputDeviceStore> create(AudioHardware& hardware, Preferences& defaults,
                                                     RunLoop& loop = RunLoop::main());
    ~OutputDeviceStore();
    OutputDeviceStore(const OutputDeviceStore&) = delete;
    OutputDeviceStore& operator=(const OutputDeviceStore&) = delete;

    // Published state.
    const Published<std::vector<OutputDevice>>& availableDevices() const { return availableDevices_; }
    const Published<std::optional<std::string>>& selectedDeviceUID() const { return selectedDeviceUID_; }
    const Published<std::optional<std::string>>& defaultDeviceUID() const { return defaultDeviceUID_; }
    const Published<std::map<std::string, std::string>>& nicknames() const { return nicknames_; }
    const Published<bool>& autoSwitchToBluetooth() const { return autoSwitchToBluetooth_; }
    // Whether the audio server answers; published, when that changes, with the next device
    // list. Its devices stay listed while it is away: an outage is no device change.
    const Published<bool>& audioServerRunning() const { return audioServerRunning_; }
    // Fired when the system default output changes.
    PassthroughSubject<Void>& systemDefaultOutputChanged() { return systemDefaultOutputChanged_; }

    // Settable properties: each assignment publishes, then stores.
    void setSelectedDeviceUID(std::optional<std::string> uid);
    void setDefaultDeviceUID(std::optional<std::string> uid);
    void setAutoSwitchToBluetooth(bool on);

    // Enumerates now; the list is applied on a later turn of the run loop.
    void refreshDevices(bool isInitial);
    std::optional<AudioObjectID> targetDeviceID() const;
    std::optional<std::string> deviceUID(AudioObjectID device) const;
    std::optional<AudioObjectID> deviceID(const std::string& uid) const;
    bool isDeviceAvailable(const std::string& uid) const;
    bool isTargetPinnedAsDefault() const;
    void togglePinnedDefault();
    // An absent or blank name removes the nickname.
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

    void applyDeviceList(std::vector<OutputDevice> devices, bool isInitial);
    // Sorts by name and publishes.
    void publishSorted(std::vector<OutputDevice> devices);
    void persistUID(const char* key, const std::optional<std::string>& uid);
    // Publishes the nicknames and renames the listed devices in place.
    void applyNicknames(std::map<std::string, std::string> nicknames);
    // What is stored now, as at creation; only what differs is published.
    void reloadStored();
    std::optional<std::string> targetUID() const;

    AudioHardware& hardware_;
    Preferences& defaults_;
    RunLoop& loop_;

    Published<std::vector<OutputDevice>> availableDevices_;
    Published<std::optional<std::string>> selectedDeviceUID_;
    Published<std::optional<std::string>> defaultDeviceUID_;
    Published<std::map<std::string, std::string>> nicknames_;
    int selectedDeviceMissingCount_ = 0;
    std::shared_ptr<Timer> refreshTimer_;
    PassthroughSubject<Void> systemDefaultOutputChanged_;
    // Tokens of the listeners that were added; they name exactly those for removal.
    std::optional<PropertyListenerToken> defaultOutputListener_;
    std::optional<PropertyListenerToken> deviceListListener_;
    Published<bool> audioServerRunning_;
    Published<bool> autoSwitchToBluetooth_;
    bool hasEstablishedDeviceBaseline_ = false;
    std::shared_ptr<WorkItem> pendingVerifyWorkItem_;
    Cancellable reloading_;  // keys stored from outside are taken as at creation
};

}  // namespace tembrel
