/*
 * Keeps the output-device list and the selection in step with the hardware and the stored
 * preferences. create() reads the stored keys in the constructor and then calls refreshDevices.
 * refreshDevices enumerates on the calling turn and queues applyDeviceList for a later turn, which
 * sorts and publishes the list and then applies the auto-switch, missing-selection and
 * pinned-default rules. The setters publish first and then persist, and reloadStored takes in
 * changes made outside, publishing only what differs. startListening adds device-list and
 * default-output listeners plus a refresh timer, all holding the store weakly; stopListening
 * removes them and is also run by the destructor.
 */
#include "engine/devices/OutputDeviceStore.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/devices/HardwareServices.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace tembrel {

namespace {

// The stored nicknames are used only when every value is text; one bad value
// discards the lot, and the next rename overwrites it.
std::map<std::string, std::string> storedNicknames(const Preferences& defaults) {
    std::map<std::string, std::string> out;
    auto stored = defaults.dictionaryValue(OutputDeviceStore::nicknamesKey);
    // A missing key gives no nicknames.
    if (!stored) return out;
    for (const auto& [uid, value] : *stored) {
        const std::string* text = value.getIf<std::string>();
        // Returning an empty map rather than out also drops the entries already accepted before
        // the bad value.
        if (!text) return {};
        out.emplace(uid, *text);
    }
    return out;
}

}  // namespace

// reloading_ calls reloadStored when any of the four keys changes outside. Auto-switch is on when
// boolValue gives nothing.
OutputDeviceStore::OutputDeviceStore(AudioHardware& hardware, Preferences& defaults, RunLoop& loop)
    : hardware_(hardware),
      defaults_(defaults),
      loop_(loop),
      selectedDeviceUID_(defaults.stringForKey(selectionKey)),
      defaultDeviceUID_(defaults.stringForKey(defaultKey)),
      nicknames_(storedNicknames(defaults)),
      audioServerRunning_(readServerIsRunning(hardware)),
      autoSwitchToBluetooth_(defaults.boolValue(autoSwitchKey).value_or(true)),
      reloading_(defaults.whenChangedOutside({selectionKey, defaultKey, nicknamesKey, autoSwitchKey},
                                             [this] { reloadStored(); })) {}

void OutputDeviceStore::reloadStored() {
    // A selection published again would move the taps again.
    auto takeChanged = [](auto& property, auto stored) {
        if (property.value() != stored) property = std::move(stored);
    };
    takeChanged(selectedDeviceUID_, defaults_.stringForKey(selectionKey));
    takeChanged(defaultDeviceUID_, defaults_.stringForKey(defaultKey));
    takeChanged(autoSwitchToBluetooth_, defaults_.boolValue(autoSwitchKey).value_or(true));
    // Nicknames go through applyNicknames so the names in the published list are redone too, not
    // only nicknames_.
    if (auto stored = storedNicknames(defaults_); stored != nicknames_.value()) applyNicknames(std::move(stored));
}

std::shared_ptr<OutputDeviceStore> OutputDeviceStore::create(AudioHardware& hardware, Preferences& defaults,
                                                             RunLoop& loop) {
    // The constructor is private and refreshDevices calls shared_from_this(), so the first refresh
    // can only run here, once a shared_ptr owns the store.
    std::shared_ptr<OutputDeviceStore> store(new OutputDeviceStore(hardware, defaults, loop));
    store->refreshDevices(true);
    return store;
}

OutputDeviceStore::~OutputDeviceStore() { stopListening(); }

void OutputDeviceStore::persistUID(const char* key, const std::optional<std::string>& uid) {
    // Stored as valid UTF-8, as the audio layer gives UIDs, so that it can be stored at all.
    if (uid)
        defaults_.setText(key, makeValidUtf8(*uid));
    else
        defaults_.remove(key);
}

void OutputDeviceStore::setSelectedDeviceUID(std::optional<std::string> uid) {
    selectedDeviceUID_ = std::move(uid);
    // Persists the value the property now holds, after it has been published.
    persistUID(selectionKey, selectedDeviceUID_.value());
}

void OutputDeviceStore::setDefaultDeviceUID(std::optional<std::string> uid) {
    defaultDeviceUID_ = std::move(uid);
    persistUID(defaultKey, defaultDeviceUID_.value());
}

void OutputDeviceStore::setAutoSwitchToBluetooth(bool on) {
    autoSwitchToBluetooth_ = on;
    defaults_.setBool(autoSwitchKey, autoSwitchToBluetooth_.value());
}

void OutputDeviceStore::refreshDevices(bool isInitial) {
    auto ids = readDeviceList(hardware_);
    // A failed list read queues nothing: the published list, the server state and the missing
    // count stay as they were.
    if (!ids) return;
    // The server going away or coming back is told as a change of the device list.
    const bool serverRunning = readServerIsRunning(hardware_);

    std::vector<OutputDevice> devices;
    for (AudioObjectID id : *ids) {
        // Devices are skipped when they have no output channels, when their UID or name cannot be
        // read, or when the name starts with privateDevicePrefix.
        if (!isOutputDevice(hardware_, id)) continue;
        auto uid = readDeviceUID(hardware_, id);
        if (!uid) continue;
        auto systemName = readDeviceName(hardware_, id);
        if (!systemName) continue;
        if (systemName->starts_with(privateDevicePrefix)) continue;

        OutputDevice device;
        device.id = id;
        device.uid = *uid;
        auto nickname = nicknames_.value().find(*uid);
        // The nickname is looked up by UID, so it follows the device across changes of its object
        // id.
        device.name = nickname != nicknames_.value().end() ? nickname->second : *systemName;
        device.systemName = std::move(*systemName);
        device.isBluetooth = isBluetoothDevice(hardware_, id);
        devices.push_back(std::move(device));
    }

    // Applied on a later turn even though we are on the main thread already;
    // the queued work holds the store until it has run.
    loop_.async([self = shared_from_this(), devices = std::move(devices), isInitial, serverRunning]() mutable {
        // The server state is published before the list, and only when it differs, so a steady
        // server sends nothing.
        if (serverRunning != self->audioServerRunning_.value()) self->audioServerRunning_ = serverRunning;
        self->applyDeviceList(std::move(devices), isInitial);
    });
}

void OutputDeviceStore::publishSorted(std::vector<OutputDevice> devices) {
    // Stable, so devices with equal names keep the system's order.
    std::stable_sort(devices.begin(), devices.end(), [](const OutputDevice& a, const OutputDevice& b) {
        // Compares display names, which are the nickname when one exists, so a renamed device
        // moves to its new place in the order.
        return LocalizedCaseInsensitiveLess{}(a.name, b.name);
    });
    availableDevices_ = std::move(devices);
}

void OutputDeviceStore::applyDeviceList(std::vector<OutputDevice> devices, bool isInitial) {
    // The old UIDs and the baseline flag are taken before publishing, since the rules below
    // compare against the previous list.
    std::set<std::string> oldUIDs;
    for (const OutputDevice& d : availableDevices_.value()) oldUIDs.insert(d.uid);
    // This is false on the first application, so the first list never triggers the auto-switch or
    // the pinned-default selection.
    const bool hadBaseline = hasEstablishedDeviceBaseline_;

    publishSorted(std::move(devices));

    if (hadBaseline && autoSwitchToBluetooth_.value()) {
        // After an empty list every Bluetooth device counts as new.
        for (const OutputDevice& d : availableDevices_.value()) {
            // Selects the first Bluetooth device in sorted order that was not in the old list, and
            // only one. For example, old {A} and new {A, B, C} with B and C Bluetooth selects B.
            if (d.isBluetooth && (oldUIDs.empty() || !oldUIDs.count(d.uid))) {
                setSelectedDeviceUID(d.uid);
                break;
            }
        }
    }

    hasEstablishedDeviceBaseline_ = true;

    if (const auto& selected = selectedDeviceUID_.value()) {
        if (isDeviceAvailable(*selected)) {
            selectedDeviceMissingCount_ = 0;
        } else {
            // A missing selection is reverted on the second list in a row without it, or at once
            // on the initial list. For example, X is absent on one refresh, so the count becomes 1
            // and X is kept; if it is absent again the count reaches 2 and the selection reverts.
            ++selectedDeviceMissingCount_;
            // One missing list may be a device reconnecting; two in a row is gone.
            if (isInitial || selectedDeviceMissingCount_ >= 2) {
                selectedDeviceMissingCount_ = 0;
                revertSelectionToDefault();
            }
        }
    } else {
        selectedDeviceMissingCount_ = 0;
    }

    const auto& pinned = defaultDeviceUID_.value();
    // When the selection is Auto and the pinned device has just appeared, that is, it is absent
    // from the old list and present in the new one, the pinned device is selected. For example,
    // pinned P is unplugged and later plugged back in, and it becomes the selection.
    if (!selectedDeviceUID_.value() && pinned && hadBaseline && !oldUIDs.count(*pinned) &&
        isDeviceAvailable(*pinned)) {
        setSelectedDeviceUID(*pinned);
    }
}

void OutputDeviceStore::revertSelectionToDefault() {
    std::optional<std::string> fallback;
    // The pinned UID is the fallback only while it is in the published list; otherwise the
    // fallback is nullopt, shown as Auto.
    if (const auto& pinned = defaultDeviceUID_.value(); pinned && isDeviceAvailable(*pinned)) fallback = pinned;
    // Returning here when nothing would change avoids a publish, a store and a log line.
    if (selectedDeviceUID_.value() == fallback) return;
    logLine("Tembrel: reverting output device to " + fallback.value_or("Auto"));
    setSelectedDeviceUID(std::move(fallback));
}

std::optional<AudioObjectID> OutputDeviceStore::targetDeviceID() const {
    std::optional<AudioObjectID> pinnedDevice;
    // UIDs are resolved through the hardware, not through the published list, so this can find a
    // device before the queued list has been applied.
    if (const auto& pinned = defaultDeviceUID_.value()) pinnedDevice = deviceID(*pinned);

    // With a selection the order is: the selected device, then the pinned one, then the system
    // default. Without a selection it is the system default, then the pinned device.
    if (const auto& selected = selectedDeviceUID_.value()) {
        if (auto device = deviceID(*selected)) return device;
        if (pinnedDevice) return pinnedDevice;
        return readSystemDefaultDevice(hardware_, kDefaultOutputDeviceProperty);
    }
    if (auto systemDefault = readSystemDefaultDevice(hardware_, kDefaultOutputDeviceProperty))
        return systemDefault;
    return pinnedDevice;
}

std::optional<std::string> OutputDeviceStore::deviceUID(AudioObjectID device) const {
    return readDeviceUID(hardware_, device);
}

std::optional<AudioObjectID> OutputDeviceStore::deviceID(const std::string& uid) const {
    return translateUIDToDevice(hardware_, uid);
}

bool OutputDeviceStore::isDeviceAvailable(const std::string& uid) const {
    // Answers from the published list, so it lags the hardware until the queued applyDeviceList
    // has run.
    const auto& devices = availableDevices_.value();
    return std::any_of(devices.begin(), devices.end(), [&](const OutputDevice& d) { return d.uid == uid; });
}

std::optional<std::string> OutputDeviceStore::targetUID() const {
    // A selected UID is returned as stored even when its device is absent; only Auto resolves the
    // actual target.
    if (const auto& selected = selectedDeviceUID_.value()) return selected;
    if (auto target = targetDeviceID()) return deviceUID(*target);
    return std::nullopt;
}

bool OutputDeviceStore::isTargetPinnedAsDefault() const {
    auto uid = targetUID();
    // Compares optionals, so it is false when there is no target UID.
    return uid && defaultDeviceUID_.value() == uid;
}

void OutputDeviceStore::togglePinnedDefault() {
    auto uid = targetUID();
    if (!uid) return;
    // Unpins when the target is already pinned; otherwise the target becomes the pinned device,
    // replacing any other.
    if (defaultDeviceUID_.value() == uid)
        setDefaultDeviceUID(std::nullopt);
    else
        setDefaultDeviceUID(std::move(uid));
}

void OutputDeviceStore::setNickname(std::optional<std::string> name, const std::string& uid) {
    if (name) {
        name = trimmingWhitespaceAndNewlines(*name);
        // A name that is empty or only whitespace after trimming removes the nickname.
        if (name->empty()) name.reset();
    }

    auto nicknames = nicknames_.value();
    if (name)
        nicknames[uid] = *name;
    else
        nicknames.erase(uid);

    // Only the stored copy is forced to valid UTF-8; the in-memory map keeps the UIDs as given so
    // lookups by device UID still match.
    PreferenceDictionary stored;
    for (const auto& [key, value] : nicknames)
        stored.insert_or_assign(makeValidUtf8(key), PreferenceValue(makeValidUtf8(value)));
    // The list is renamed and published before the new dictionary is stored.
    applyNicknames(std::move(nicknames));
    defaults_.setDictionary(nicknamesKey, std::move(stored));
}

void OutputDeviceStore::applyNicknames(std::map<std::string, std::string> nicknames) {
    nicknames_ = std::move(nicknames);
    // Renamed in place: no new enumeration, none of the list rules.
    const auto& names = nicknames_.value();
    std::vector<OutputDevice> devices = availableDevices_.value();
    for (OutputDevice& d : devices) {
        auto nickname = names.find(d.uid);
        // A device without a nickname goes back to its system name.
        d.name = nickname != names.end() ? nickname->second : d.systemName;
    }
    publishSorted(std::move(devices));
}

bool OutputDeviceStore::applySelectedDeviceAsSystemDefault() {
    const auto& selected = selectedDeviceUID_.value();
    if (!selected) return false;
    auto device = deviceID(*selected);
    // Without a selected UID that resolves to a device, nothing is written and no check is
    // scheduled.
    if (!device) return false;

    const bool ok = setSystemDefaultOutputDevice(*device);

    // A pending check is cancelled first, so only the latest one runs. The check is scheduled even
    // when a write failed.
    if (pendingVerifyWorkItem_) pendingVerifyWorkItem_->cancel();
    pendingVerifyWorkItem_ = loop_.asyncAfter(verifyDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->verifySystemDefaultOutput();
    });
    return ok;
}

bool OutputDeviceStore::setSystemDefaultOutputDevice(AudioObjectID device) {
    const AudioStatus outputStatus = writeSystemDefaultDevice(hardware_, kDefaultOutputDeviceProperty, device);
    if (outputStatus != kAudioOK)
        logLine("Tembrel: failed to set default output device, OSStatus=" + std::to_string(outputStatus));
    // The system-sound output is set whatever became of the default output.
    const AudioStatus systemStatus =
        writeSystemDefaultDevice(hardware_, kDefaultSystemOutputDeviceProperty, device);
    if (systemStatus != kAudioOK)
        logLine("Tembrel: failed to set default SYSTEM output device, OSStatus=" + std::to_string(systemStatus));
    // True only when both the default output and the system-sound output were written.
    return outputStatus == kAudioOK && systemStatus == kAudioOK;
}

void OutputDeviceStore::verifySystemDefaultOutput() {
    const auto& selected = selectedDeviceUID_.value();
    if (!selected) return;
    auto device = deviceID(*selected);
    if (!device) return;
    // The system-sound output is the one that sometimes does not follow.
    if (readSystemDefaultDevice(hardware_, kDefaultSystemOutputDeviceProperty) != device)
        setSystemDefaultOutputDevice(*device);
}

void OutputDeviceStore::startListening() {
    // Listening already: a second pair of listeners and a second timer would
    // outlive stopListening().
    if (refreshTimer_) return;
    // The listeners capture a weak store and the loop's address, so a notification neither keeps
    // the store alive nor touches it directly.
    std::weak_ptr<OutputDeviceStore> weak = weak_from_this();
    RunLoop* loop = &loop_;

    PropertyListenerToken token = kNoListener;
    // The notification only queues the work, so nothing runs inside it.
    auto onDeviceList = [weak, loop](std::span<const PropertyAddress>) {
        loop->async([weak] {
            if (auto self = weak.lock()) self->refreshDevices(false);
        });
    };
    // The token is kept only when registration succeeds; a failed registration leaves the optional
    // empty, and stopListening then skips it.
    if (hardware_.addPropertyListener(kSystemObject, {kDevicesProperty}, onDeviceList, token) == kAudioOK)
        deviceListListener_ = token;

    // The token is reset so that a failed second registration cannot leave the first one's token
    // in it.
    token = kNoListener;
    auto onDefaultOutput = [weak, loop](std::span<const PropertyAddress>) {
        loop->async([weak] {
            if (auto self = weak.lock()) self->systemDefaultOutputChanged_.send();
        });
    };
    if (hardware_.addPropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, onDefaultOutput, token) ==
        kAudioOK)
        defaultOutputListener_ = token;

    // The timer refreshes the list even when no notification arrives.
    refreshTimer_ = loop_.scheduleRepeating(
        refreshInterval,
        [weak] {
            if (auto self = weak.lock()) self->refreshDevices(false);
        },
        TimerMode::defaultMode);
}

void OutputDeviceStore::stopListening() {
    // Each part is checked before it is removed and cleared after, so a second call, or a call
    // before startListening, does nothing.
    if (refreshTimer_) refreshTimer_->invalidate();
    refreshTimer_.reset();
    if (deviceListListener_) hardware_.removePropertyListener(kSystemObject, {kDevicesProperty}, *deviceListListener_);
    if (defaultOutputListener_)
        hardware_.removePropertyListener(kSystemObject, {kDefaultOutputDeviceProperty}, *defaultOutputListener_);
    deviceListListener_.reset();
    defaultOutputListener_.reset();
}

}  // namespace tembrel
