#include "app/appearance/AppImages.h"

#include <QFile>

#include <string>

// Resources compiled into a static library are registered by hand; this has
// to be called outside any namespace.
static void registerTembrelImagesResource() { Q_INIT_RESOURCE(TembrelImages); }

namespace tembrel {

void registerAppImages() {
    static const bool registered = [] {
        registerTembrelImagesResource();
        return true;
    }();
    static_cast<void>(registered);
}

QString appImagePath(std::string_view imageName) {
    return QStringLiteral(":/tembrel/images/") +
           QString::fromUtf8(imageName.data(), static_cast<qsizetype>(imageName.size())) + QStringLiteral(".svg");
}

bool hasAppImage(std::string_view imageName) {
    registerAppImages();
    return QFile::exists(appImagePath(imageName));
}

QIcon appImage(std::string_view imageName) {
    if (!hasAppImage(imageName)) return {};
    return QIcon(appImagePath(imageName));
}

QIcon menuBarIcon(MenuBarIconStyle style) {
    const std::string_view name = style == MenuBarIconStyle::branded ? menuBarImageName : genericMenuBarSymbolName;
    QIcon icon = appImage(name);
    // Drawn in one colour so the tray can tint it like the system's own icons.
    icon.setIsMask(true);
    return icon;
}

QColor accentQColor(AppIconTheme theme) {
    const ThemeAccentColor c = accentColor(theme);
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue), 1.0f);
}

}  // namespace tembrel
