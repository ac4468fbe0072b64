/*
 * Checks that on a desktop with no X11 display the hot-key manager registers nothing, logs the
 * reason once, and still keeps and stores bindings. Two cases run in order: the first with no
 * QGuiApplication, the second after one is built on the offscreen platform. Each case makes a
 * fresh manager with default preferences and a capturing log sink, enables it, registers all, and
 * compares the log exactly.
 */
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

// Builds one refusal line for each of the seven listed combinations, in order; the expected log
// holds this sequence twice.
std::vector<std::string> refusalLines() {
    std::vector<std::string> lines;
    for (const char* shown : {"Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+M", "Ctrl+Alt+Shift+Up", "Ctrl+Alt+Shift+Down",
                              "Ctrl+Alt+Shift+M", "Ctrl+Alt+P"})
        lines.push_back(std::string("Tembrel: couldn't register shortcut ") + shown +
                        " (-9868) — probably in use by another app");
    return lines;
}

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
    // Set before any QGuiApplication exists, because the platform plugin is chosen when the
    // application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QGuiApplication> app;
    for (const Case& c : cases) {
        // The application is built once and kept for the rest of the loop, so the first case sees
        // none and the second sees one; reordering the cases would break this.
        if (c.withApplication && !app) {
            // Static because QGuiApplication keeps referring to argc and argv for as long as it
            // lives.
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
        // One reason line followed by two full rounds of refusals: registration is tried twice,
        // yet the reason is logged only once.
        std::vector<std::string> expected{"Tembrel: global keyboard shortcuts are unavailable: " + c.reason};
        for (int round = 0; round < 2; ++round)
            for (const auto& line : refusalLines()) expected.push_back(line);
        EXPECT_EQ(log.lines(), expected) << c.name;
        EXPECT_TRUE(manager.registered().empty()) << c.name;
        // Failed registrations leave the bindings at their defaults.
        EXPECT_EQ(manager.combos().value(), HotKeyManager::defaultCombos()) << c.name << ": bindings stay";

        // The rest goes on: bindings change and are stored as usual.
        manager.setCombo(KeyCombo{96, 0, "F5"}, ShortcutAction::nextPreset);
        // setCombo still updates the binding map and writes it to the preferences under
        // HotKeyManager::key.
        EXPECT_EQ(manager.combos().value().at(ShortcutAction::nextPreset), (KeyCombo{96, 0, "F5"})) << c.name;
        EXPECT_TRUE(defaults.dataValue(HotKeyManager::key)) << c.name;
        manager.setEnabled(false);
        // Nothing was registered, so no action may have fired.
        EXPECT_EQ(actions, 0) << c.name;
    }
}

}  // namespace
}  // namespace tembrel
