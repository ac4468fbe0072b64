/*
 * Builds an AppDelegate for tests on the demo's simulated audio hardware, a simulated workspace,
 * preferences held in memory or in a folder, recording shell parts and virtual time. Wrappers for
 * the hardware, the hot-key service, the icon and the component factory write their calls into one
 * shared CallJournal, so tests can compare the order of steps. A test calls launch(), which
 * creates the delegate on first use, and reads what followed a mark through entriesSince.
 * rebuildTimes derives, from the hardware's recorded tap events, the moments at which process taps
 * were rebuilt.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppComponents.h"
#include "app/AppDelegate.h"
#include "app/CallJournal.h"
#include "app/RecordingShellParts.h"
#include "app/appearance/ApplicationIcon.h"
#include "app/shortcuts/HotKeyManager.h"
#include "app/system/UpdaterManager.h"
#include "demo/DemoScenario.h"
#include "engine/devices/AudioLevelMeter.h"
#include "platform/audio/sim/SimulatedAudioHardware.h"
#include "platform/core/Log.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "platform/prefs/Preferences.h"
#include "platform/system/LoginItemService.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "support/VirtualTime.h"

namespace tembrel::test {

// Passes every call to the simulated hardware and writes the ones that show
// the engine's steps into the shared journal: listeners added and removed,
// taps made and destroyed (with the virtual time) and default-device writes.
class JournalingAudioHardware final : public AudioHardware {
public:
    // Holds references only: the rig declares the simulator, the journal and the clock before this
    // member, so they outlive it.
    JournalingAudioHardware(AudioHardware& inner, CallJournal& journal, const VirtualClock& clock)
        : inner_(inner), journal_(journal), clock_(clock) {}

    // Tap creations (true) and destructions (false) with their times, in order.
    std::vector<std::pair<bool, double>> tapEvents;
    std::vector<AudioObjectID> tapEventIDs;  // the tap of each event
    // Counts creation attempts, including failed ones, because each event is recorded before the
    // inner call.
    std::size_t tapsMade() const {
        return static_cast<std::size_t>(std::count_if(tapEvents.begin(), tapEvents.end(),
                                                      [](const auto& e) { return e.first; }));
    }
    // Writes to the default-output property, counted before forwarding, so failed writes count
    // too.
    int defaultOutputWrites = 0;

    AudioStatus hasProperty(AudioObjectID o, const PropertyAddress& a, bool& has) override {
        return inner_.hasProperty(o, a, has);
    }
    AudioStatus isPropertySettable(AudioObjectID o, const PropertyAddress& a, bool& settable) override {
        return inner_.isPropertySettable(o, a, settable);
    }
    AudioStatus getPropertyDataSize(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> q,
                                    std::uint32_t& size) override {
        return inner_.getPropertyDataSize(o, a, q, size);
    }
    AudioStatus getPropertyData(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> q,
                                std::uint32_t& ioSize, void* data) override {
        return inner_.getPropertyData(o, a, q, ioSize, data);
    }
    AudioStatus setPropertyData(AudioObjectID o, const PropertyAddress& a, std::span<const std::byte> data) override {
        if (a.selector == kDefaultOutputDeviceProperty) ++defaultOutputWrites;
        return inner_.setPropertyData(o, a, data);
    }
    AudioStatus addPropertyListener(AudioObjectID o, const PropertyAddress& a, PropertyListenerBlock block,
                                    PropertyListenerToken& token) override {
        note("hardware.listen");
        return inner_.addPropertyListener(o, a, std::move(block), token);
    }
    AudioStatus removePropertyListener(AudioObjectID o, const PropertyAddress& a,
                                       PropertyListenerToken token) override {
        note("hardware.unlisten");
        return inner_.removePropertyListener(o, a, token);
    }
    AudioStatus createProcessTap(const ProcessTapDescription& d, AudioObjectID& tap) override {
        note("hardware.tap");
        // The time is recorded before the inner call. tapEventIDs stays index-aligned with
        // tapEvents for rebuildTimes.
        tapEvents.emplace_back(true, toSeconds(clock_.now()));
        const AudioStatus status = inner_.createProcessTap(d, tap);
        // A failed creation stores kUnknownObject, so both vectors keep the same length.
        tapEventIDs.push_back(status == kAudioOK ? tap : kUnknownObject);
        return status;
    }
    AudioStatus destroyProcessTap(AudioObjectID tap) override {
        note("hardware.untap");
        tapEvents.emplace_back(false, toSeconds(clock_.now()));
        tapEventIDs.push_back(tap);
        return inner_.destroyProcessTap(tap);
    }
    AudioStatus createAggregateDevice(const AggregateDeviceDescription& d, AudioObjectID& device) override {
        return inner_.createAggregateDevice(d, device);
    }
    AudioStatus destroyAggregateDevice(AudioObjectID device) override { return inner_.destroyAggregateDevice(device); }
    AudioStatus createIOProcIDWithBlock(AudioObjectID device, AudioDeviceIOBlock block,
                                        AudioDeviceIOProcID& procID) override {
        return inner_.createIOProcIDWithBlock(device, std::move(block), procID);
    }
    AudioStatus deviceStart(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.deviceStart(device, procID);
    }
    AudioStatus deviceStop(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.deviceStop(device, procID);
    }
    AudioStatus destroyIOProcID(AudioObjectID device, AudioDeviceIOProcID procID) override {
        return inner_.destroyIOProcID(device, procID);
    }

private:
    // Runs of the same step are written once: the order of steps is what counts.
    void note(const std::string& entry) {
        // Compares against the shared journal's last entry, whichever wrapper wrote it. Two
        // listens in a row write one "hardware.listen", while a listen, an untap and a listen
        // write three entries.
        if (journal_.entries().empty() || journal_.entries().back() != entry) journal_.record(entry);
    }

    AudioHardware& inner_;
    CallJournal& journal_;
    const VirtualClock& clock_;
};

// The simulated hot-key service, writing handler installations and
// registrations into the journal.
class JournalingHotKeyService final : public HotKeyService {
public:
    // Unlike the audio wrapper, records every call, repeats included, before forwarding it.
    JournalingHotKeyService(std::shared_ptr<SimulatedHotKeyService> inner, std::shared_ptr<CallJournal> journal)
        : inner_(std::move(inner)), journal_(std::move(journal)) {}

    std::optional<EventHandlerRef> installEventHandler(EventHandlerProc proc, void* userData) override {
        journal_->record("hotKeys.installHandler");
        return inner_->installEventHandler(proc, userData);
    }
    void removeEventHandler(EventHandlerRef handler) override {
        journal_->record("hotKeys.removeHandler");
        inner_->removeEventHandler(handler);
    }
    OSStatus registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID id,
                                 std::uint32_t options, EventHotKeyRef& out) override {
        // The hot key's id number is part of the entry, so tests can tell registrations apart.
        journal_->record("hotKeys.register " + std::to_string(id.id));
        return inner_->registerEventHotKey(keyCode, modifiers, id, options, out);
    }
    OSStatus unregisterEventHotKey(EventHotKeyRef hotKey) override {
        journal_->record("hotKeys.unregister");
        return inner_->unregisterEventHotKey(hotKey);
    }

private:
    std::shared_ptr<SimulatedHotKeyService> inner_;
    std::shared_ptr<CallJournal> journal_;
};

// Reports every image as present and journals each icon name set, so icon changes show in the
// journal's order of steps.
class JournalingApplicationIcon final : public ApplicationIcon {
public:
    explicit JournalingApplicationIcon(std::shared_ptr<CallJournal> journal) : journal_(std::move(journal)) {}
    bool hasImage(const std::string&) const override { return true; }
    void setIcon(const std::string& imageName) override { journal_->record("icon.set " + imageName); }

private:
    std::shared_ptr<CallJournal> journal_;
};

// Login-item stub: always reports notRegistered, and both register and unregister return no value.
class FixedLoginItemService final : public LoginItemService {
public:
    LoginItemStatus status() const override { return LoginItemStatus::notRegistered; }
    std::optional<std::string> registerApp() override { return std::nullopt; }
    std::optional<std::string> unregisterApp() override { return std::nullopt; }
};

// The delegate's factory, writing each creation into the journal; the shared
// services are this rig's own, so every test starts afresh.
class JournalingComponents final : public AppComponents {
public:
    // Each make method below journals a creation and then defers to the base factory, so creation
    // order appears in the journal.
    JournalingComponents(AppEnvironment environment, std::shared_ptr<CallJournal> journal)
        : AppComponents(std::move(environment)), journal_(std::move(journal)) {}

    std::shared_ptr<MediaKeyMonitor> makeMediaKeyMonitor() override {
        journal_->record("create mediaKeyMonitor");
        return AppComponents::makeMediaKeyMonitor();
    }
    std::shared_ptr<AppIconManager> makeAppIconManager() override {
        journal_->record("create appIconManager");
        return AppComponents::makeAppIconManager();
    }
    std::shared_ptr<AppearanceStore> makeAppearanceStore() override {
        journal_->record("create appearanceStore");
        return AppComponents::makeAppearanceStore();
    }
    std::shared_ptr<LevelMeterStore> makeLevelMeterStore() override {
        journal_->record("create levelMeterStore");
        return AppComponents::makeLevelMeterStore();
    }
    std::shared_ptr<DonationStore> makeDonationStore() override {
        journal_->record("create donationStore");
        return AppComponents::makeDonationStore();
    }
    std::shared_ptr<LaunchAtLoginManager> makeLaunchAtLoginManager() override {
        journal_->record("create launchAtLoginManager");
        return AppComponents::makeLaunchAtLoginManager();
    }
    std::shared_ptr<MenuBarIconStyleStore> makeMenuBarIconStyleStore() override {
        journal_->record("create menuBarIconStyleStore");
        return AppComponents::makeMenuBarIconStyleStore();
    }
    std::shared_ptr<OutputDeviceStore> makeOutputDeviceStore() override {
        journal_->record("create outputDeviceStore");
        return AppComponents::makeOutputDeviceStore();
    }
    std::shared_ptr<MasterVolumeStore> makeMasterVolumeStore(std::shared_ptr<OutputDeviceStore> devices) override {
        journal_->record("create masterVolumeStore");
        return AppComponents::makeMasterVolumeStore(std::move(devices));
    }
    AppServices& services() override {
        journal_->record("use services");
        // "use services" is journaled on every call, but AppServices is built only on the first
        // call. That is when the hot-key and updater makers run and journal their own entries.
        if (!services_) services_ = std::make_unique<AppServices>(environment().defaults, environment().serviceMakers);
        return *services_;
    }
    std::shared_ptr<ProcessTapManager> makeProcessTapManager(std::shared_ptr<MasterVolumeStore> master,
                                                             std::shared_ptr<OutputDeviceStore> devices,
                                                             const AppSettings& settings) override {
        journal_->record("create processTapManager");
        return AppComponents::makeProcessTapManager(std::move(master), std::move(devices), settings);
    }

private:
    std::shared_ptr<CallJournal> journal_;
    // Owned per factory instead of through AppServices::shared, which would keep one instance for
    // the whole test program.
    std::unique_ptr<AppServices> services_;
};

// The delegate on the demo's simulated hardware, virtual time, in-memory
// preferences and the recording shell parts, all writing into one journal.
// Members go in reverse order: the delegate first, the hardware last.
struct DelegateRig {
    // Declared first so that its loop and clock outlive every member that holds them.
    VirtualTime vt;
    CapturingLogSink log;
    // Shared with the shell parts, the wrappers and the makers, so all entries land in one ordered
    // list.
    std::shared_ptr<CallJournal> journal = std::make_shared<CallJournal>();
    // Runs on the virtual loop, so hardware callbacks happen only when a test advances time or
    // runs the loop.
    SimulatedAudioHardware sim{vt.loop};
    JournalingAudioHardware hardware{sim, *journal, vt.clock};
    SimulatedWorkspace workspace{99};
    DemoHandles demo = DemoScenario::install(sim, workspace);
    Preferences defaults;
    PassthroughSubject<Void> didWake;
    ShellParts shell = recordingShellParts(journal);
    std::shared_ptr<SimulatedHotKeyService> hotKeyService = std::make_shared<SimulatedHotKeyService>();
    // Declared before the delegate, so the delegate is destroyed while the factory and its
    // services still exist.
    std::unique_ptr<JournalingComponents> components;
    std::shared_ptr<AppDelegate> delegate;
    // When set, makes the updater in place of one without update checks.
    std::function<std::shared_ptr<UpdaterManager>()> makeUpdater;

    // With a folder, the preferences are kept there and written on the loop's next turn.
    explicit DelegateRig(const std::optional<std::filesystem::path>& preferencesFolder = std::nullopt)
        : defaults(preferencesFolder ? Preferences(*preferencesFolder, vt.loop) : Preferences()) {
        AudioLevelMeter::shared().take();
    }

    // Builds the makers and the factory environment and asks AppDelegate to create itself. The
    // makers journal "create hotKeys" and "create updater" only when the services are first built.
    AppDelegate& create() {
        AppServices::Makers makers{[this] {
                                       journal->record("create hotKeys");
                                       return std::make_shared<HotKeyManager>(
                                           defaults, std::make_shared<JournalingHotKeyService>(hotKeyService, journal));
                                   },
                                   [this] {
                                       journal->record("create updater");
                                       // Without makeUpdater, a manager built with no arguments,
                                       // which the menu tests show offers no updates.
                                       return makeUpdater ? makeUpdater() : std::make_shared<UpdaterManager>();
                                   }};
        components = std::make_unique<JournalingComponents>(
            AppEnvironment{hardware, workspace, defaults, vt.loop, didWake, shell,
                           std::make_shared<JournalingApplicationIcon>(journal),
                           std::make_shared<FixedLoginItemService>(), makers},
            journal);
        delegate = AppDelegate::create(*components);
        return *delegate;
    }

    AppDelegate& launch() {
        // Creates only when no delegate exists yet, so a test may call create() and adjust the
        // delegate before launching.
        if (!delegate) create();
        launchAfterPendingWork(*delegate, vt.loop);
        return *delegate;
    }

    // A rebuild makes the new taps and then tears the old ones down (once the new
    // ones are alive, so time may pass between the two); a teardown followed at
    // the same moment by new taps counts too. The moments (rounded to milliseconds)
    // at which a rebuild began. A teardown that nothing follows (the manager going
    // away) is no rebuild, nor are taps made with nothing torn down.
    std::vector<double> rebuildTimes() const {
        std::vector<double> times;
        const auto& events = hardware.tapEvents;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const double t = events[i].second;
            bool rebuild = false;
            if (events[i].first) {
                // The creates of this moment, then the teardown of an older tap.
                const auto& ids = hardware.tapEventIDs;
                std::size_t j = i + 1;
                while (j < events.size() && events[j].first && events[j].second == t) ++j;
                // The destroyed tap must not be one of the taps this run made. In the first
                // example, C is not among A and B, so older is true.
                const bool older = j < events.size() && !events[j].first &&
                                   std::find(ids.begin() + static_cast<std::ptrdiff_t>(i),
                                             ids.begin() + static_cast<std::ptrdiff_t>(j), ids[j]) == ids.begin() + static_cast<std::ptrdiff_t>(j);
                // Only the first create of a run at one moment is checked. In the example, B at
                // index 1 follows a create at 1.0 and adds nothing.
                rebuild = (i == 0 || !events[i - 1].first || events[i - 1].second != t) && older;
            } else {
                // A teardown counts when any create follows at the exact same time. The loop stops
                // at the first event with a different time.
                for (std::size_t j = i + 1; j < events.size() && events[j].second == t; ++j) rebuild |= events[j].first;
            }
            const double ms = std::round(t * 1000) / 1000;
            // Times are rounded to milliseconds, and a time equal to the last one listed is
            // skipped, so a moment found by both branches is listed once.
            if (rebuild && (times.empty() || times.back() != ms)) times.push_back(ms);
        }
        return times;
    }

    std::vector<std::string> entriesSince(std::size_t start) const {
        const auto& all = journal->entries();
        // The start is clamped to the journal's size, so a mark past the end gives an empty list
        // instead of an invalid iterator.
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(start, all.size())), all.end()};
    }
};

}  // namespace tembrel::test
