#include "ui/shell/AppearancePalette.h"

#include <QApplication>
#include <QWidget>

#include "app/appearance/AppIconManager.h"
#include "app/appearance/AppearanceStore.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

AppearancePalette::AppearancePalette(std::shared_ptr<AppearanceStore> appearance,
                                     std::shared_ptr<AppIconManager> icons)
    : appearance_(std::move(appearance)), icons_(std::move(icons)), systemPalette_(QApplication::palette()) {
    subscriptions_.insert(appearance_->mode().publisher().sink([this](const AppearanceMode&) { apply(); }));
    subscriptions_.insert(icons_->currentTheme().publisher().dropFirst().sink([this](const AppIconTheme&) { apply(); }));
}

AppearancePalette::~AppearancePalette() {
    subscriptions_.cancelAll();
    setDesktopPalette(std::nullopt);
    QApplication::setPalette(systemPalette_);
}

void AppearancePalette::apply() {
    const ThemeLook look = ThemeLook::current(icons_.get(), appearance_.get());
    if (!look.preferredScheme) {
        setDesktopPalette(std::nullopt);
        QApplication::setPalette(systemPalette_);
        return;
    }
    // Views that follow the system (the setup) still find the desktop's scheme.
    setDesktopPalette(systemPalette_);
    // The views' own palette for the scheme, taken from a widget that never shows.
    QWidget sample;
    applyColorScheme(&sample, *look.preferredScheme, look.accent);
    QApplication::setPalette(sample.palette());
}

}  // namespace tembrel
