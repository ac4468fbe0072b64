/*
 * Builds the widget views for both display modes from the delegate, which it holds only weakly and
 * locks at each entry point. rootInputs gathers the stores and callbacks each view needs.
 * makeMainWindow and makePopover wrap a fresh view in its window. Callbacks handed to the views
 * keep a weak pointer, except the display-mode binding, which holds the delegate strongly.
 */
#include "ui/shell/WidgetDisplayViews.h"

#include <QCoreApplication>

#include "app/system/Relaunch.h"
#include "ui/common/prompt/ThemedPrompt.h"
#include "ui/output/model/OpenCount.h"
#include "ui/root/MainWindowView.h"
#include "ui/root/MenuBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PopoverHandle.h"
#include "ui/shell/RestartNotice.h"

namespace tembrel {

WidgetDisplayViews::WidgetDisplayViews(std::shared_ptr<AppDelegate> delegate,
                                       std::shared_ptr<ApplicationShell> application,
                                       SettingsPanelMaker makeSettingsPanel, Restart restart)
    : delegate_(delegate),
      application_(std::move(application)),
      makeSettingsPanel_(std::move(makeSettingsPanel)),
      restart_(std::move(restart)) {
    // Without an injected restart, restartApp gets a callback that makes the event loop exit with
    // status 0.
    if (!restart_) restart_ = [] { return restartApp([] { QCoreApplication::exit(0); }); };
}

RootViewInputs WidgetDisplayViews::rootInputs() const {
    const std::shared_ptr<AppDelegate> delegate = delegate_.lock();
    RootViewInputs in;
    // With the delegate gone, the inputs stay default, so views built from them get no stores and
    // no callbacks.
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
    // The restart function is copied into the lambda, so the button keeps working however long the
    // view holding it lives.
    in.onRestartApp = [weak, restart = restart_] {
        std::optional<ThemeLook> look;
        if (const auto d = weak.lock()) look = ThemeLook::current(d->appIconManager().get(), d->appearanceStore().get());
        // A gone delegate also means the click does nothing, not even an attempt to restart.
        if (!look) return;
        // A restart that cannot happen is said where the user clicked, in the
        // program's look; the delegate is not held while the user reads it.
        if (const std::optional<RestartNotice> notice = restartNotice(restart()))
            ThemedPrompt::inform(notice->title, notice->message, notice->buttonTitle, *look);
    };
    in.makeSettingsPanel = makeSettingsPanel_;
    return in;
}

std::unique_ptr<ShellWindow> WidgetDisplayViews::makeMainWindow() {
    const std::shared_ptr<AppDelegate> delegate = delegate_.lock();
    // A missing delegate gives the view a null level-meter store.
    auto* view = new MainWindowView(rootInputs(), delegate ? delegate->levelMeterStore() : nullptr);
    return std::make_unique<MainWindow>(view, application_);
}

std::unique_ptr<ShellPopover> WidgetDisplayViews::makePopover(double maxHeight,
                                                              std::function<void(double)> onPreferredHeightChange) {
    MenuBarView::Options options;
    options.maxHeight = maxHeight;
    options.onPreferredHeightChange = std::move(onPreferredHeightChange);
    // The menu-bar view becomes the popover window's child, and the returned handle takes over the
    // window.
    auto* window = new PopoverWindow(new MenuBarView(rootInputs(), std::move(options)));
    // Closed as the display modes close it, so they let it go.
    window->setOnEscape([weak = delegate_] {
        if (const auto delegate = weak.lock()) delegate->closePopover();
    });
    return std::make_unique<PopoverHandle>(window);
}

void WidgetDisplayViews::recordOpen() {
    // Counted only while the delegate lives.
    if (auto delegate = delegate_.lock()) OpenCount::recordOpen(delegate->defaults());
}

}  // namespace tembrel
