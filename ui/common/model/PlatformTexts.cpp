#include "ui/common/model/PlatformTexts.h"

namespace tembrel {

const std::vector<std::pair<std::string_view, std::string_view>>& platformCounterparts() {
    // Longer phrases first, so "Menu Bar mode" is not taken apart by "menu bar".
    static const std::vector<std::pair<std::string_view, std::string_view>> table = {
        {"System Settings", "system settings"},
        {"Dock icon", "taskbar entry"},
        // The tray is wherever the desktop puts it, not always at the top.
        {"the menu bar at the top of the screen", "the system tray"},
        {"the icon at the top of the screen", "its icon in the system tray"},
        {"your Mac", "your computer"},
        {"in the menu bar", "in the system tray"},
        {"your menu bar", "the system tray"},
        {"menu bar only", "tray only"},
        {"menu bar icon", "tray icon"},
        {"the menu bar", "the system tray"},
        {"Menu Bar", "Tray"},
        {"macOS", "the system"},
    };
    return table;
}

std::string platformText(std::string_view designed) {
    std::string text(designed);
    for (const auto& [from, to] : platformCounterparts()) {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace tembrel
