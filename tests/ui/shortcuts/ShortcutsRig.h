#pragma once

#include <memory>

#include "app/appearance/AppImages.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "support/QtApplication.h"
#include "ui/shortcuts/ShortcutsView.h"

namespace tembrel::test {

// The hot keys in memory, the shortcuts switch and a counted beep, for an
// editor that listens to the whole application as the program's does.
struct ShortcutsRig {
    Preferences defaults;
    std::shared_ptr<SimulatedHotKeyService> service = std::make_shared<SimulatedHotKeyService>();
    HotKeyManager hotKeys{defaults, service};
    AppSettings settings{defaults};
    int beeps = 0;

    explicit ShortcutsRig(bool enabled = true) {
        qtApplication();
        settings.setShortcutsEnabled(enabled);
        hotKeys.setEnabled(enabled);
    }
    std::unique_ptr<ShortcutsView> view(AppIconTheme theme = AppIconTheme::blue) {
        return std::make_unique<ShortcutsView>(hotKeys, settings, accentQColor(theme), KeyMonitorFactory{},
                                               [this] { ++beeps; });
    }
    std::size_t registered() const { return service->registrations().size(); }
};

}  // namespace tembrel::test
