#include "ui/shell/WidgetDisplayViews.h"

#include <QCoreApplication>

#include "app/system/Relaunch.h"
#include "ui/output/model/OpenCount.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PopoverHandle.h"

namespace tembrel {

WidgetDisplayViews::WidgetDisplayViews(std::shared_ptr<AppDelegate> delegate,
                                       std::shared_ptr<ApplicationShell> application,
                                       SettingsPanelMaker makeSettingsPanel)
    : delegate_(delegate), application_(std::move(application)), makeSettingsPanel_(std::move(makeSettingsPanel)) {}

RootViewInputs WidgetDisplayViews::rootInputs() const {
    const std::shared_ptr<AppDelegate> delegate = delegate_.lock();
    RootViewInputs in;
    if (!delegate) return in;
    AppServices& services = delegate->services();
    in.mixer = {delegate->processTapManager(), delegate->outputDeviceStore(), delegate->masterVolumeStore(),
                &services.settings(),          &services.presets(),           &delegate->defaults()};
    in.iconManager = delegate->appIconManager();
    in.appearanceStore = delegate->appearanceStore();
    in.donationStore = delegate->donationStore();
    // The binding holds the delegate strongly, for as long as the view holding it lives.
    in.displayMode = {&delegate->displayMode(), [delegate](AppDisplayMode mode) { delegate->setDisplayMode(mode); }};
    std::weak_ptr<AppDelegate> weak = delegate;
    in.onOpenSetup = [weak] {
        if (auto d = weak.lock()) d->openSetupAction();
    };
    in.onRestartApp = [weak] {
        if (weak.lock()) restartApp([] { QCoreApplication::exit(0); });
    };
    in.makeSettingsPanel = makeSettingsPanel_;
    return in;
}

std::unique_ptr<ShellWindow> WidgetDisplayViews::makeMainWindow() {
    const std::shared_ptr<AppDelegate> delegate = delegate_.lock();
    auto* view = new MainWindowView(rootInputs(), delegate ? delegate->levelMeterStore() : nullptr);
    return std::make_unique<MainWindow>(view, application_);
}

std::unique_ptr<ShellPopover> WidgetDisplayViews::makePopover(double maxHeight,
                                                              std::function<void(double)> onPreferredHeightChange) {
    MenuBarView::Options options;
    options.maxHeight = maxHeight;
    options.onPreferredHeightChange = std::move(onPreferredHeightChange);
    return std::make_unique<PopoverHandle>(new PopoverWindow(new MenuBarView(rootInputs(), std::move(options))));
}

void WidgetDisplayViews::recordOpen() {
    if (auto delegate = delegate_.lock()) OpenCount::recordOpen(delegate->defaults());
}

}  // namespace tembrel
