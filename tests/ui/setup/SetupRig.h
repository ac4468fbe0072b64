/*
 * Holds the in-memory stores a SetupView is built from and hands them out through inputs(), with
 * the display mode kept in a plain field and every write to it logged. Fields are built in
 * declaration order, so the managers come after the defaults, icon and loginItems they take. The
 * constructor calls qtApplication() before a test can make any widget. SystemScheme swaps the
 * application palette for one drawn in a chosen colour scheme and puts the saved palette back when
 * it leaves scope.
 */
#pragma once

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/FakeCaptureAccess.h"
#include "support/QtApplication.h"
#include "support/ShellFakes.h"
#include "support/VirtualTime.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/SetupView.h"

namespace tembrel::test {

// The stores a setup view is given, in memory, with the display mode and the
// finish callback recorded.
struct SetupRig {
    VirtualTime time;
    Preferences defaults;
    std::shared_ptr<RecordingIcon> icon = std::make_shared<RecordingIcon>();
    std::shared_ptr<RecordingLoginItems> loginItems = std::make_shared<RecordingLoginItems>();
    std::shared_ptr<AppIconManager> iconManager = std::make_shared<AppIconManager>(defaults, icon);
    std::shared_ptr<AppearanceStore> appearanceStore = std::make_shared<AppearanceStore>(defaults);
    std::shared_ptr<LaunchAtLoginManager> launchAtLogin = std::make_shared<LaunchAtLoginManager>(loginItems);
    AppSettings settings{defaults};
    std::shared_ptr<FakeCaptureAccess> capture = std::make_shared<FakeCaptureAccess>();
    std::shared_ptr<ScriptedListenEvents> listen = std::make_shared<ScriptedListenEvents>();
    AppDisplayMode displayMode = AppDisplayMode::window;
    std::vector<AppDisplayMode> displayModeWrites;
    int finished = 0;

    // Runs first so a Qt application is in place before any test creates a view from this rig.
    SetupRig() { qtApplication(); }

    // startAtPermissions true makes the view open on the permissions step instead of welcome.
    SetupViewInputs inputs(bool startAtPermissions = false) {
        SetupViewInputs in;
        in.iconManager = iconManager;
        in.appearanceStore = appearanceStore;
        in.launchAtLoginManager = launchAtLogin;
        in.startAtPermissions = startAtPermissions;
        // The getter reads displayMode; the setter stores the mode and also appends it to
        // displayModeWrites, so a test can tell a real write from a value that was only read. The
        // third slot is left empty.
        in.displayMode = {[this] { return displayMode; },
                          [this](AppDisplayMode mode) {
                              displayMode = mode;
                              displayModeWrites.push_back(mode);
                          },
                          std::nullopt};
        in.onFinish = [this] { ++finished; };
        in.settings = &settings;
        in.permissionSources = {capture, listen};
        return in;
    }
};

// Stands in for the system's colour scheme for the life of the scope.
class SystemScheme {
public:
    // The current palette is saved before anything changes; a throwaway widget is themed with a
    // blue accent and its palette becomes the application's, so widgets made afterwards start from
    // the chosen scheme.
    explicit SystemScheme(ColorScheme scheme) : saved_(QApplication::palette()) {
        QWidget probe;
        applyColorScheme(&probe, scheme, QColor(Qt::blue));
        QApplication::setPalette(probe.palette());
    }
    // Puts back the palette saved at construction.
    ~SystemScheme() { QApplication::setPalette(saved_); }
    // Copying is barred so that only one object restores the saved palette.
    SystemScheme(const SystemScheme&) = delete;
    SystemScheme& operator=(const SystemScheme&) = delete;

private:
    QPalette saved_;
};

}  // namespace tembrel::test
