/*
 * Derives a theme's image names from its raw value: blue gives "Blue", and so "AppIcon-Blue" and
 * "Overlay-Blue".
 */
#include "app/appearance/AppIconTheme.h"

namespace tembrel {

std::string capitalizedThemeName(AppIconTheme theme) {
    std::string name(rawValue(theme));
    // Raw values are lower-case ASCII.
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

std::string appIconImageName(AppIconTheme theme) { return "AppIcon-" + capitalizedThemeName(theme); }

std::string overlayImageName(AppIconTheme theme) { return "Overlay-" + capitalizedThemeName(theme); }

}  // namespace tembrel
