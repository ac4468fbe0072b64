#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shortcuts/HotKeyManager.h"
#include "platform/core/Log.h"
#include "platform/input/x11/X11HotKeyService.h"

// After our headers: Qt's emit macro must not meet the reactive layer's emit.
#include <QGuiApplication>

namespace tembrel {
namespace {

// Runs with Qt's offscreen platform: a desktop without X11, as a Wayland
// session without XWayland is to this program.
TEST(HotKeysWithoutX11, EveryRegistrationFailsAndTheReasonIsLoggedOnce) {
    struct Case {
        const char* name;
        bool withApplication;
        std::string reason;
    };
    const Case cases[] = {
        {"before any application", false, "no graphical session"},
        {"on a platform without X11", true,
         "no X11 display (the desktop runs on \"offscreen\", which offers programs no global key grabs)"},
    };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> app;
    for (const Case& c : cases) {
        if (c.withApplication && !app) {
            static int argc = 1;
            static char name[] = "hotkeys-test";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
        Preferences defaults;
        HotKeyManager manager(defaults, X11HotKeyService::createForApplication());
        int actions = 0;
        manager.onAction = [&](ShortcutAction) { ++actions; };
        CapturingLogSink log;
        manager.setEnabled(true);
        manager.registerAll();
        // One line that says why, not one per binding blaming other programs.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"Tembrel: global keyboard shortcuts are unavailable: " + c.reason})
            << c.name;
        EXPECT_TRUE(manager.registered().empty()) << c.name;
        EXPECT_EQ(manager.combos().value(), HotKeyManager::defaultCombos()) << c.name << ": bindings stay";

        // The rest goes on: bindings change and are stored as usual.
        manager.setCombo(KeyCombo{96, 0, "F5"}, ShortcutAction::nextPreset);
        EXPECT_EQ(manager.combos().value().at(ShortcutAction::nextPreset), (KeyCombo{96, 0, "F5"})) << c.name;
        EXPECT_TRUE(defaults.dataValue(HotKeyManager::key)) << c.name;
        EXPECT_EQ(log.lines().size(), 1u) << c.name << ": registering again adds nothing";
        manager.setEnabled(false);
        EXPECT_EQ(actions, 0) << c.name;
    }
}

}  // namespace
}  // namespace tembrel
