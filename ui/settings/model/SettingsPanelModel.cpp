/*
 * Implements the panel's model. Each control forwards to a store or callback in the config, and
 * does nothing when that store or callback is absent. The entry list and the duck row's visibility
 * are worked out afresh on every call from the config flags, the updater's availability and the
 * support links. Showing the panel queues one deferred status refresh on the main queue. That
 * pending item is cancelled when the panel is shown again or the model is destroyed, so the
 * captured this is never used after destruction.
 */
#include "ui/settings/model/SettingsPanelModel.h"

namespace tembrel {

SettingsPanelModel::SettingsPanelModel(SettingsPanelConfig config, RunLoop& mainQueue)
    : config_(std::move(config)),
      mainQueue_(mainQueue),
      audioPermission_(config_.permissionSources.audioCapture, mainQueue),
      inputPermission_(config_.permissionSources.listenEvents, mainQueue) {}

SettingsPanelModel::~SettingsPanelModel() {
    // A refresh still queued must not reach a panel that is gone.
    if (pendingRefresh_) pendingRefresh_->cancel();
}

bool SettingsPanelModel::updatesAvailable() const {
    // Without an updater this is false; otherwise it reads the updater's current published value.
    return config_.updater && config_.updater->isAvailable().value();
}

std::vector<SettingsEntry> SettingsPanelModel::entries() const {
    return settingsEntries(config_.showMenuBarIconSetting, config_.showTroubleshooting, updatesAvailable(),
                           !links().empty());
}

bool SettingsPanelModel::duckLevelRowShown() const {
    // The duck-level row shows only while settings exist and auto-duck is currently on.
    return config_.settings && config_.settings->autoDuckEnabled().value();
}

std::vector<SupportLink> SettingsPanelModel::links() const {
    return supportLinks(config_.donationURL, config_.otherAppsURL);
}

void SettingsPanelModel::onShown() {
    // Cancelling the earlier item means several shows before the queue runs still give a single
    // refresh.
    if (pendingRefresh_) pendingRefresh_->cancel();
    pendingRefresh_ = mainQueue_.async([this] {
        // Clearing the handle before refreshing means pendingRefresh_ only ever holds work that
        // has not yet run.
        pendingRefresh_.reset();
        refreshStatus();
    });
}

void SettingsPanelModel::refreshStatus() {
    audioPermission_.refresh();
    inputPermission_.refresh();
    if (const auto& login = config_.launchAtLoginManager) {
        const bool enabled = login->serviceReportsEnabled();
        // The switch is written only when it differs from the service, so an unchanged state makes
        // no setIsEnabled call.
        if (enabled != login->isEnabled().value()) login->setIsEnabled(enabled);
    }
}

void SettingsPanelModel::selectTheme(AppIconTheme theme) {
    // The current theme again still stores it and applies the icon.
    if (config_.iconManager) config_.iconManager->setCurrentTheme(theme);
}

void SettingsPanelModel::selectAppearance(AppearanceMode mode) {
    if (config_.appearanceStore) config_.appearanceStore->setMode(mode);
}

void SettingsPanelModel::selectMenuBarIconStyle(MenuBarIconStyle style) {
    const auto& store = config_.menuBarIconStyleStore;
    // A missing store, or a pick equal to the stored style, returns before any write or restart.
    if (!store || store->style().value() == style) return;
    store->setStyle(style);
    // The restart comes only after the new style is stored.
    if (config_.onRestartApp) config_.onRestartApp();
}

void SettingsPanelModel::setAutoSwitch(bool on) {
    if (config_.outputDeviceStore) config_.outputDeviceStore->setAutoSwitchToBluetooth(on);
}

void SettingsPanelModel::setOpenAtLogin(bool on) {
    if (config_.launchAtLoginManager) config_.launchAtLoginManager->setIsEnabled(on);
}

void SettingsPanelModel::setAutoDuck(bool on) {
    if (config_.settings) config_.settings->setAutoDuckEnabled(on);
}

void SettingsPanelModel::setDuckLevel(float level) {
    if (config_.settings) config_.settings->setDuckLevel(level);
}

void SettingsPanelModel::setShowSoundControls(bool on) {
    if (config_.settings) config_.settings->setShowSoundControls(on);
}

void SettingsPanelModel::setScrollToAdjust(bool on) {
    if (config_.settings) config_.settings->setScrollToAdjust(on);
}

void SettingsPanelModel::openShortcuts() {
    if (config_.onOpenShortcuts) config_.onOpenShortcuts();
}

void SettingsPanelModel::editPermissions() {
    if (config_.onOpenSetup) config_.onOpenSetup();
}

void SettingsPanelModel::openLink(const SupportLink& link) {
    // An empty address is ignored even when a callback exists.
    if (!link.url.empty() && config_.openURL) config_.openURL(link.url);
}

bool SettingsPanelModel::automaticallyChecksForUpdates() const {
    // No updater, or an updater without a controller, reads as not checking.
    UpdaterController* controller = config_.updater ? config_.updater->controller() : nullptr;
    return controller && controller->automaticallyChecksForUpdates();
}

void SettingsPanelModel::setAutomaticallyChecksForUpdates(bool on) {
    // Without a controller the request is dropped silently; the same holds for checkForUpdates.
    if (UpdaterController* controller = config_.updater ? config_.updater->controller() : nullptr)
        controller->setAutomaticallyChecksForUpdates(on);
}

void SettingsPanelModel::checkForUpdates() {
    if (UpdaterController* controller = config_.updater ? config_.updater->controller() : nullptr)
        controller->checkForUpdates();
}

void SettingsPanelModel::restart() {
    if (config_.onRestartApp) config_.onRestartApp();
}

void SettingsPanelModel::quit() {
    if (config_.onQuit) config_.onQuit();
}

}  // namespace tembrel
