#include "app/AppDelegate.h"

#include "app/appearance/AppIconManager.h"
#include "app/appearance/MenuBarIconStyleStore.h"
#include "app/shortcuts/HotKeyManager.h"
#include "app/system/UpdaterManager.h"

namespace tembrel {

namespace {

// Binds a handler to a weakly held delegate: once the delegate is gone, it does nothing.
// The value delivered is not needed: handlers read what the store holds now.
template <class Value, class Handler>
auto weakly(const std::shared_ptr<AppDelegate>& delegate, Handler handler) {
    return [weak = std::weak_ptr<AppDelegate>(delegate), handler](const Value&) {
        if (auto self = weak.lock()) handler(*self);
    };
}

// The media keys' callbacks take no value.
template <class Handler>
std::function<void()> weaklyCalled(const std::shared_ptr<AppDelegate>& delegate, Handler handler) {
    return [weak = std::weak_ptr<AppDelegate>(delegate), handler] {
        if (auto self = weak.lock()) handler(*self);
    };
}

// Only the exact text "menuBar" gives the tray.
AppDisplayMode storedDisplayMode(const Preferences& defaults) {
    const std::optional<std::string> stored = defaults.textValue(AppDelegate::displayModeKey);
    return stored && appDisplayModeFromRawValue(*stored) == AppDisplayMode::menuBar ? AppDisplayMode::menuBar
                                                                                   : AppDisplayMode::window;
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::create(AppComponents& components) {
    return std::shared_ptr<AppDelegate>(new AppDelegate(components));
}

// Everything is made in the body, in the creation order (not declaration order).
AppDelegate::AppDelegate(AppComponents& components)
    : defaults_(components.environment().defaults),
      loop_(components.environment().loop),
      didWake_(components.environment().didWake),
      shell_(components.environment().shell) {
    mediaKeyMonitor_ = components.makeMediaKeyMonitor();
    appIconManager_ = components.makeAppIconManager();
    appearanceStore_ = components.makeAppearanceStore();
    levelMeterStore_ = components.makeLevelMeterStore();
    donationStore_ = components.makeDonationStore();
    launchAtLoginManager_ = components.makeLaunchAtLoginManager();
    menuBarIconStyleStore_ = components.makeMenuBarIconStyleStore();
    outputDeviceStore_ = components.makeOutputDeviceStore();
    masterVolumeStore_ = components.makeMasterVolumeStore(outputDeviceStore_);
    services_ = &components.services();
    processTapManager_ =
        components.makeProcessTapManager(masterVolumeStore_, outputDeviceStore_, services_->settings());
    // Nothing is stored or applied here.
    displayMode_ = storedDisplayMode(defaults_);
    reloading_ = defaults_.whenChangedOutside({setupCompleteKey, displayModeKey}, [this] { reloadStoredDisplay(); });
}

void AppDelegate::reloadStoredDisplay() {
    const AppDisplayMode previous = displayMode_.value();
    if (const AppDisplayMode stored = storedDisplayMode(defaults_); stored != previous) displayMode_ = stored;
    // Before the launch, the launch itself reads both keys.
    if (!launched_ || !defaults_.boolValue(setupCompleteKey).value_or(false)) return;
    if (!displayApplied_) {
        // The setup was shown only because its end had not been read yet.
        endSetup();
    } else if (displayMode_.value() != previous) {
        applyDisplayModeSoon();
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    auto self = shared_from_this();
    buildMainMenu();
    appIconManager_->applyIcon(appIconManager_->currentTheme().value(), false);
    outputDeviceStore_->startListening();
    processTapManager_->start();
    levelMeterStore_->start();
    connectDevicePipelines();
    shell_.scrollMonitors->install();

    mediaKeyMonitor_->onVolumeUp = weaklyCalled(self, [](AppDelegate& d) { d.masterVolumeStore_->volumeUp(); });
    mediaKeyMonitor_->onVolumeDown = weaklyCalled(self, [](AppDelegate& d) { d.masterVolumeStore_->volumeDown(); });
    mediaKeyMonitor_->onMute = weaklyCalled(self, [](AppDelegate& d) { d.shell_.inputActions->handleMuteKey(); });
    mediaKeyMonitor_->start();

    std::weak_ptr<AppDelegate> weak = self;
    services_->hotKeys().onAction = [weak](ShortcutAction action) {
        if (auto delegate = weak.lock()) delegate->shell_.inputActions->handleShortcut(action);
    };
    connectShortcutsPipeline();
    connectMenuBarIconPipeline();

    // Strictly a stored Boolean; anything else means the setup has not been finished.
    launched_ = true;
    if (defaults_.boolValue(setupCompleteKey).value_or(false)) {
        displayApplied_ = true;
        shell_.displayMode->applyDisplayMode(displayMode_.value());
    } else {
        shell_.displayMode->setActivationPolicy(ActivationPolicy::regular);
        showSetupWindow(false);
    }
}

void AppDelegate::connectDevicePipelines() {
    auto self = shared_from_this();
    // A: every change of the selection, delivered as it is stored.
    cancellables_.insert(outputDeviceStore_->selectedDeviceUID().publisher().dropFirst().sink(
        weakly<std::optional<std::string>>(self, [](AppDelegate& d) { d.handleSelectedDeviceChange(); })));
    // B: the system default output, once it has settled.
    cancellables_.insert(outputDeviceStore_->systemDefaultOutputChanged()
                             .publisher()
                             .debounce(systemDefaultDebounce, loop_)
                             .sink(weakly<Void>(self, [](AppDelegate& d) { d.handleSystemDefaultOutputChange(); })));
    // C: a different set of devices; duplicates go before the first is dropped,
    // so the set present now is the one skipped.
    cancellables_.insert(outputDeviceStore_->availableDevices()
                             .publisher()
                             .map(&AppDelegate::deviceUIDSet)
                             .removeDuplicates()
                             .dropFirst()
                             .debounce(deviceSetDebounce, loop_)
                             .sink(weakly<std::set<std::string>>(self, [](AppDelegate& d) { d.rebuildTaps(); })));
    // D: the computer woke up.
    cancellables_.insert(didWake_.publisher().delay(wakeDelay, loop_).sink(
        weakly<Void>(self, [](AppDelegate& d) { d.rebuildTaps(); })));
}

void AppDelegate::connectShortcutsPipeline() {
    // E: the current value comes at once; it holds the shared services, not the delegate.
    AppServices* services = services_;
    cancellables_.insert(services_->settings().shortcutsEnabled().publisher().removeDuplicates().sink(
        [services](bool enabled) { applyShortcutsEnabled(*services, enabled); }));
}

void AppDelegate::connectMenuBarIconPipeline() {
    auto self = shared_from_this();
    // F: a new style, after it was stored.
    cancellables_.insert(menuBarIconStyleStore_->style().publisher().dropFirst().sink(
        weakly<MenuBarIconStyle>(self, [](AppDelegate& d) { d.refreshStatusItemImage(); })));
}

void AppDelegate::handleSelectedDeviceChange() {
    outputDeviceStore_->applySelectedDeviceAsSystemDefault();
    // Every change gets its own rebuild, also a cleared selection, unless the taps already
    // play where it puts them (a revert to a device an earlier rebuild moved them to).
    // The closure keeps the delegate alive until it has run.
    auto self = shared_from_this();
    loop_.asyncAfter(selectionRebuildDelay, [self] {
        if (!self->processTapManager_->tapsOnTheirDevices()) self->processTapManager_->rebuildAllTaps();
    });
}

void AppDelegate::handleSystemDefaultOutputChange() {
    // Only when the taps follow the system default.
    if (!outputDeviceStore_->selectedDeviceUID().value()) processTapManager_->rebuildAllTaps();
}

void AppDelegate::rebuildTaps() { processTapManager_->rebuildAllTaps(); }

std::set<std::string> AppDelegate::deviceUIDSet(const std::vector<OutputDevice>& devices) {
    std::set<std::string> uids;
    for (const OutputDevice& device : devices) uids.insert(device.uid);
    return uids;
}

void AppDelegate::applyShortcutsEnabled(AppServices& services, bool enabled) { services.hotKeys().setEnabled(enabled); }

void AppDelegate::setDisplayMode(AppDisplayMode mode) {
    const AppDisplayMode previous = displayMode_.value();
    displayMode_ = mode;
    displayModeChanged(previous);
}

void AppDelegate::displayModeChanged(AppDisplayMode previous) {
    const AppDisplayMode mode = displayMode_.value();
    if (mode == previous) return;
    defaults_.setText(displayModeKey, std::string(rawValue(mode)));
    // Until the setup is complete a change is only stored; finishing the setup applies it.
    if (!defaults_.boolValue(setupCompleteKey).value_or(false)) return;
    applyDisplayModeSoon();
}

void AppDelegate::applyDisplayModeSoon() {
    std::weak_ptr<AppDelegate> weak = shared_from_this();
    loop_.async([weak] {
        if (auto self = weak.lock()) self->shell_.displayMode->applyDisplayMode(self->displayMode_.value());
    });
}

void AppDelegate::refreshStatusItemImage() { shell_.displayMode->refreshStatusItemImage(); }

void AppDelegate::applicationWillTerminate() {
    mediaKeyMonitor_->stop();
    processTapManager_->stop();
    outputDeviceStore_->stopListening();
    levelMeterStore_->stop();
    // Last, after every store has stored what it holds: writes still waiting
    // for the loop's next turn would otherwise be lost, since the program's
    // preferences are never destroyed.
    defaults_.flush();
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/) {
    // Always somewhere the user sees: a window that is shown but hidden
    // behind others or minimized counts as nothing.
    if (!defaults_.boolValue(setupCompleteKey).value_or(false)) {
        // The setup where it was left, else from its start.
        if (setupWindow_) {
            shell_.displayMode->setActivationPolicy(ActivationPolicy::regular);
            setupWindow_->makeKeyAndOrderFront();
        } else {
            showSetupWindow(false);
        }
    } else if (displayMode_.value() == AppDisplayMode::window) {
        shell_.displayMode->showMainWindow();
    } else {
        shell_.displayMode->openMenuBarPopover();
    }
    return true;
}

void AppDelegate::showSetupWindow(bool startAtPermissions) {
    if (setupWindow_) {
        setupWindow_->close();
        setupWindow_.reset();
    }
    SetupWindowContent content;
    content.iconManager = appIconManager_;
    content.appearanceStore = appearanceStore_;
    content.launchAtLoginManager = launchAtLoginManager_;
    content.startAtPermissions = startAtPermissions;
    // Held weakly: the delegate keeps the window that keeps the binding, and
    // a strong hold would keep both for ever.
    content.getDisplayMode = [weak = weak_from_this()] {
        auto self = weak.lock();
        return self ? self->displayMode_.value() : AppDisplayMode::window;
    };
    content.setDisplayMode = [weak = weak_from_this()](AppDisplayMode mode) {
        if (auto self = weak.lock()) self->setDisplayMode(mode);
    };
    content.displayModeChanges = displayMode_.publisher();
    content.onFinish = [weak = weak_from_this()] {
        if (auto delegate = weak.lock()) delegate->finishSetup();
    };
    content.settings = &services_->settings();
    setupWindow_ = shell_.windows->makeSetupWindow(std::move(content));
    shell_.displayMode->setActivationPolicy(ActivationPolicy::regular);
    setupWindow_->makeKeyAndOrderFront();
}

void AppDelegate::finishSetup() {
    // Nothing ever stores false here.
    defaults_.setBool(setupCompleteKey, true);
    endSetup();
}

void AppDelegate::endSetup() {
    displayApplied_ = true;
    // The field keeps the window until the next showing replaces it.
    if (setupWindow_) setupWindow_->close();
    shell_.displayMode->applyDisplayMode(displayMode_.value());
}

void AppDelegate::closePopover() { shell_.displayMode->closePopover(); }

void AppDelegate::showShortcutsWindow() {
    shell_.displayMode->closePopover();
    if (!shortcutsWindow_) {
        ShortcutsWindowContent content;
        content.hotKeys = &services_->hotKeys();
        content.settings = &services_->settings();
        content.theme = appIconManager_->currentTheme().value();
        shortcutsWindow_ = shell_.windows->makeShortcutsWindow(content);
    }
    shortcutsWindow_->makeKeyAndOrderFront();
}

void AppDelegate::buildMainMenu() {
    MainMenuActions actions;
    // Decided once: the menu is never rebuilt.
    actions.updatesAvailable = services_->updater().isAvailable().value();
    actions.checkForUpdates = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->checkForUpdatesMenuAction();
    };
    actions.showShortcuts = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->shortcutsMenuAction();
    };
    shell_.mainMenu->build(std::move(actions));
}

void AppDelegate::shortcutsMenuAction() { showShortcutsWindow(); }

void AppDelegate::checkForUpdatesMenuAction() {
    if (UpdaterController* controller = services_->updater().controller()) controller->checkForUpdates();
}

void AppDelegate::openSetupAction() { showSetupWindow(true); }

void launchAfterPendingWork(AppDelegate& delegate, RunLoop& loop) {
    loop.runUntilIdle();
    delegate.applicationDidFinishLaunching();
}

}  // namespace tembrel
