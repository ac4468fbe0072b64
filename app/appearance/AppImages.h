#pragma once

#include <string_view>

#include <QColor>
#include <QIcon>
#include <QString>

#include "app/appearance/AppIconTheme.h"
#include "app/appearance/MenuBarIconStyle.h"

namespace tembrel {

// The program's own artwork, compiled in as Qt resources: "AppIcon-Blue",
// "AppIcon-Green", "AppIcon-Red", "Overlay-Blue", "Overlay-Green",
// "Overlay-Red", "MenuBarIcon" and the generic tray speaker. Every function
// here makes sure the resources are registered first. Needs a QGuiApplication
// for the icons; main thread only.

// The resource path of a named image (":/tembrel/images/<name>.svg"), whether
// or not it exists.
QString appImagePath(std::string_view imageName);
bool hasAppImage(std::string_view imageName);
// The named image; a null icon when there is none.
QIcon appImage(std::string_view imageName);

// The tray icon of a style: the branded image as a mask, or the speaker.
QIcon menuBarIcon(MenuBarIconStyle style);

// The theme's accent colour as an opaque sRGB QColor.
QColor accentQColor(AppIconTheme theme);

// Registers the compiled-in images; called by the functions above and safe to
// call again.
void registerAppImages();

}  // namespace tembrel
