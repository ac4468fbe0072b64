/*
 * Checks HotKeyManager against a simulated hot-key service. It covers the default bindings,
 * reading and writing them as one JSON object in Preferences, rebinding, registering with the
 * service while enabled, and sending presses to onAction. Each Rig gives a fresh Preferences and
 * service, and make builds a manager that records every action; a second make on the same
 * Preferences acts as a reload. Loading never writes or registers. setCombo saves and publishes at
 * once, and registers again only while enabled. setEnabled installs the event handler once and
 * registers each binding under the TMBR signature, with ids 1 to 7 in action order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shortcuts/HotKeyManager.h"
#include "platform/core/Log.h"
#include "platform/input/SimulatedHotKeyService.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

using A = ShortcutAction;

// The same values as 6144 and 6656, the carbonModifiers numbers the stored JSON uses.
constexpr std::uint32_t ctrlOpt = 0x1800;
constexpr std::uint32_t ctrlOptShift = 0x1A00;

// Returns the bytes stored under the manager's key as text, or "<absent>" when there is no data
// value.
std::string storedText(const Preferences& defaults) {
    auto data = defaults.dataValue(HotKeyManager::key);
    return data ? std::string(data->begin(), data->end()) : "<absent>";
}

// Stores the JSON as a data value, the kind the manager reads; a text value is ignored, as a later
// test shows.
void store(Preferences& defaults, const std::string& json) {
    defaults.set(HotKeyManager::key, PreferenceValue::dataFromText(json));
}

// Several managers made from one rig share its Preferences and service, which is how the tests
// check a reload.
struct Rig {
    Preferences defaults;
    std::shared_ptr<SimulatedHotKeyService> service = std::make_shared<SimulatedHotKeyService>();
    std::vector<ShortcutAction> actions;

    std::unique_ptr<HotKeyManager> make() {
        auto manager = std::make_unique<HotKeyManager>(defaults, service);
        manager->onAction = [this](ShortcutAction a) { actions.push_back(a); };
        return manager;
    }
    // Returns (keyCode, modifiers) pairs in the service's registration order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registeredKeys() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> keys;
        for (const auto& r : service->registrations()) keys.emplace_back(r.keyCode, r.modifiers);
        return keys;
    }
};

TEST(HotKeyManager, DefaultBindings) {
    // Seven bindings. The labels hold arrow glyphs, but displayString spells the arrows as Up and
    // Down and puts Shift after Alt.
    const ShortcutCombos expected = {
        {A::appVolumeUp, {126, ctrlOpt, "↑"}},       {A::appVolumeDown, {125, ctrlOpt, "↓"}},
        {A::appMute, {46, ctrlOpt, "M"}},            {A::outputVolumeUp, {126, ctrlOptShift, "↑"}},
        {A::outputVolumeDown, {125, ctrlOptShift, "↓"}}, {A::outputMute, {46, ctrlOptShift, "M"}},
        {A::nextPreset, {35, ctrlOpt, "P"}},
    };
    EXPECT_EQ(HotKeyManager::defaultCombos(), expected);
    std::vector<std::string> shown;
    for (const auto& [action, combo] : expected) shown.push_back(combo.displayString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+M", "Ctrl+Alt+Shift+Up",
                                               "Ctrl+Alt+Shift+Down", "Ctrl+Alt+Shift+M", "Ctrl+Alt+P"}));
}

TEST(HotKeyManager, LoadsStoredBindings) {
    const std::string mute = R"({"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"})";
    const std::string preset = R"({"keyCode":35,"carbonModifiers":6144,"keyLabel":"P"})";
    const ShortcutCombos& defaults = HotKeyManager::defaultCombos();
    struct Case {
        const char* name;
        std::optional<std::string> json;  // nullopt: nothing stored
        ShortcutCombos expected;
    };
    // A valid object replaces the defaults whole, with no merge, and members under unknown or
    // differently cased names are dropped. Any malformed member, even one under an unknown name,
    // rejects the whole document and keeps every default. Numbers must be whole and within 0 to
    // 4294967295, and 46.0 counts as whole. keyLabel must be a string, and the top level must be
    // an object.
    const Case cases[] = {
        {"nothing stored", std::nullopt, defaults},
        {"only nextPreset", R"({"nextPreset":)" + preset + "}", {{A::nextPreset, {35, ctrlOpt, "P"}}}},
        {"an empty object unbinds everything", "{}", {}},
        {"a member that is no action is dropped",
         R"({"appMute":)" + mute + R"(,"volumeUp":)" + preset + "}", {{A::appMute, {46, ctrlOpt, "M"}}}},
        {"raw values match exactly", R"({"AppMute":)" + mute + R"(,"nextPreset":)" + preset + "}",
         {{A::nextPreset, {35, ctrlOpt, "P"}}}},
        {"extra fields of a combo are ignored",
         R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M","x":1}})",
         {{A::appMute, {46, ctrlOpt, "M"}}}},
        {"a whole number written with a point",
         R"({"appMute":{"keyCode":46.0,"carbonModifiers":6144,"keyLabel":"M"}})",
         {{A::appMute, {46, ctrlOpt, "M"}}}},
        {"the largest values",
         R"({"appMute":{"keyCode":4294967295,"carbonModifiers":0,"keyLabel":""}})",
         {{A::appMute, {4294967295u, 0, ""}}}},
        {"a member lacking keyLabel", R"({"appMute":{"keyCode":46,"carbonModifiers":6144},"nextPreset":)" +
                                          preset + "}", defaults},
        {"a member lacking keyCode", R"({"appMute":{"carbonModifiers":6144,"keyLabel":"M"}})", defaults},
        {"a bad member with a name that is no action",
         R"({"appMute":)" + mute + R"(,"volumeUp":{"keyCode":1}})", defaults},
        {"keyCode -1", R"({"appMute":{"keyCode":-1,"carbonModifiers":6144,"keyLabel":"M"}})", defaults},
        {"keyCode 46.5", R"({"appMute":{"keyCode":46.5,"carbonModifiers":6144,"keyLabel":"M"}})", defaults},
        {"keyCode 4294967296",
         R"({"appMute":{"keyCode":4294967296,"carbonModifiers":6144,"keyLabel":"M"}})", defaults},
        {"carbonModifiers -1", R"({"appMute":{"keyCode":46,"carbonModifiers":-1,"keyLabel":"M"}})", defaults},
        {"carbonModifiers 46.5",
         R"({"appMute":{"keyCode":46,"carbonModifiers":46.5,"keyLabel":"M"}})", defaults},
        {"carbonModifiers 4294967296",
         R"({"appMute":{"keyCode":46,"carbonModifiers":4294967296,"keyLabel":"M"}})", defaults},
        {"keyCode as text", R"({"appMute":{"keyCode":"46","carbonModifiers":6144,"keyLabel":"M"}})", defaults},
        {"keyLabel as a number", R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":7}})", defaults},
        {"keyLabel null", R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":null}})", defaults},
        {"a member that is not an object", R"({"appMute":46})", defaults},
        {"an array", "[" + mute + "]", defaults},
        {"not JSON", R"({"appMute":)", defaults},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.json) store(rig.defaults, *c.json);
        auto manager = rig.make();
        EXPECT_EQ(manager->combos().value(), c.expected) << c.name;
        // Loading only reads: the stored text is left exactly as stored, and nothing is written
        // when it was absent.
        EXPECT_EQ(storedText(rig.defaults), c.json.value_or("<absent>")) << c.name << ": loading writes nothing";
        // A fresh manager is disabled and has registered nothing with the service.
        EXPECT_FALSE(manager->isEnabled()) << c.name;
        EXPECT_TRUE(rig.service->registrations().empty()) << c.name;
    }
}

TEST(HotKeyManager, StoredValueOfAnotherKindReadsAsAbsent) {
    Rig rig;
    // The same JSON stored as text rather than data is not read, so the defaults apply.
    rig.defaults.setText(HotKeyManager::key, R"({"nextPreset":{"keyCode":35,"carbonModifiers":6144,"keyLabel":"P"}})");
    auto manager = rig.make();
    EXPECT_EQ(manager->combos().value(), HotKeyManager::defaultCombos());
}

TEST(HotKeyManager, OnlyStoredNextPresetWorksAndTheOthersAreUnbound) {
    Rig rig;
    store(rig.defaults, R"({"nextPreset":{"keyCode":35,"carbonModifiers":6144,"keyLabel":"P"}})");
    auto manager = rig.make();
    manager->setEnabled(true);
    EXPECT_EQ(rig.registeredKeys(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{35, ctrlOpt}}));
    EXPECT_TRUE(rig.service->press(35, ctrlOpt));
    // press reports whether a registered combination took the key; appMute has no binding here, so
    // nothing takes it.
    EXPECT_FALSE(rig.service->press(46, ctrlOpt)) << "appMute's default is not merged in";
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::nextPreset});
}

TEST(HotKeyManager, SavesOneObjectInActionOrder) {
    Rig rig;
    auto manager = rig.make();
    manager->save();
    // The members come in action order, and modifiers are written as decimal numbers.
    EXPECT_EQ(storedText(rig.defaults),
              R"({"appVolumeUp":{"keyCode":126,"carbonModifiers":6144,"keyLabel":"↑"},)"
              R"("appVolumeDown":{"keyCode":125,"carbonModifiers":6144,"keyLabel":"↓"},)"
              R"("appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"},)"
              R"("outputVolumeUp":{"keyCode":126,"carbonModifiers":6656,"keyLabel":"↑"},)"
              R"("outputVolumeDown":{"keyCode":125,"carbonModifiers":6656,"keyLabel":"↓"},)"
              R"("outputMute":{"keyCode":46,"carbonModifiers":6656,"keyLabel":"M"},)"
              R"("nextPreset":{"keyCode":35,"carbonModifiers":6144,"keyLabel":"P"}})");

    // An unbound action has no member; a dropped unknown member is gone after the save.
    Rig other;
    store(other.defaults, R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"},)"
                          R"("volumeUp":{"keyCode":1,"carbonModifiers":0,"keyLabel":"S"}})");
    // Loading drops volumeUp. Unbinding nextPreset through setCombo saves at once, so the stored
    // object holds only appMute and has no member for any unbound action.
    auto second = other.make();
    second->setCombo(std::nullopt, A::nextPreset);
    EXPECT_EQ(storedText(other.defaults), R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"}})");
}

TEST(HotKeyManager, SaveThatCannotEncodeStoresNothing) {
    Rig rig;
    store(rig.defaults, "{}");
    auto manager = rig.make();
    // Save refuses to encode this label and writes nothing, so the earlier "{}" remains.
    manager->setCombos({{A::appMute, {46, ctrlOpt, "\xff"}}});
    manager->save();
    EXPECT_EQ(storedText(rig.defaults), "{}");
}

TEST(HotKeyManager, BindingsSurviveARestartInTheDocument) {
    test::TemporaryDirectory folder;
    {
        // Preferences bound to a folder write through to it, so the second instance on the same
        // path reads what the setCombo calls saved.
        Preferences defaults(folder.path());
        HotKeyManager manager(defaults, std::make_shared<SimulatedHotKeyService>());
        manager.setCombo(KeyCombo{96, 0, "F5"}, A::nextPreset);
        manager.setCombo(std::nullopt, A::appMute);
    }
    Preferences reread(folder.path());
    HotKeyManager manager(reread, std::make_shared<SimulatedHotKeyService>());
    ShortcutCombos expected = HotKeyManager::defaultCombos();
    expected[A::nextPreset] = {96, 0, "F5"};
    expected.erase(A::appMute);
    EXPECT_EQ(manager.combos().value(), expected);
}

TEST(HotKeyManager, SetComboKeepsEachCombinationOnOneAction) {
    const KeyCombo ctrlOptM{46, ctrlOpt, "M"};
    struct Case {
        const char* name;
        std::optional<KeyCombo> combo;
        ShortcutAction action;
        std::vector<ShortcutAction> unboundAfter;
    };
    // setCombo compares whole combos, label included. Moving Ctrl+Alt+M to outputMute unbinds
    // appMute. The lowercase "m" label is a different combo, so appMute stays bound and two
    // actions share one key and modifiers.
    const Case cases[] = {
        {"Ctrl+Alt+M moved from appMute to outputMute", ctrlOptM, A::outputMute, {A::appMute}},
        {"rebinding an action to its own combo", ctrlOptM, A::appMute, {}},
        {"same key and modifiers, other label: not equal", KeyCombo{46, ctrlOpt, "m"}, A::outputMute, {}},
        {"unbinding", std::nullopt, A::appMute, {A::appMute}},
    };
    for (const Case& c : cases) {
        Rig rig;
        auto manager = rig.make();
        int published = 0;
        // dropFirst skips the value sent at subscription, so the counter sees only what setCombo
        // publishes.
        auto subscription = manager->combos().publisher().dropFirst().sink([&](const auto&) { ++published; });
        manager->setCombo(c.combo, c.action);
        ShortcutCombos expected = HotKeyManager::defaultCombos();
        for (ShortcutAction a : c.unboundAfter) expected.erase(a);
        if (c.combo) expected[c.action] = *c.combo;
        EXPECT_EQ(manager->combos().value(), expected) << c.name;
        EXPECT_EQ(published, 1) << c.name << ": one change published";
        EXPECT_NE(storedText(rig.defaults), "<absent>") << c.name << ": saved at once";
        // A second rig loaded from the saved text must reach the same map, so every case survives
        // a save and reload.
        Rig reread;
        store(reread.defaults, storedText(rig.defaults));
        EXPECT_EQ(reread.make()->combos().value(), expected) << c.name;
        EXPECT_TRUE(rig.service->registrations().empty()) << c.name << ": disabled, nothing registered";
    }
}

TEST(HotKeyManager, SetComboRegistersAgainWhileEnabled) {
    Rig rig;
    auto manager = rig.make();
    manager->setEnabled(true);
    // While enabled, setCombo releases the old key and registers the new one; the count stays at
    // seven.
    manager->setCombo(KeyCombo{96, 0, "F5"}, A::appMute);
    EXPECT_TRUE(rig.service->press(96, 0));
    EXPECT_FALSE(rig.service->press(46, ctrlOpt)) << "the old combination is released";
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::appMute});
    EXPECT_EQ(manager->registered().size(), 7u);
}

TEST(HotKeyManager, EnablingInstallsTheHandlerOnceAndRegistersInActionOrder) {
    Rig rig;
    auto manager = rig.make();
    manager->setEnabled(true);
    EXPECT_TRUE(manager->isEnabled());
    EXPECT_TRUE(manager->eventHandler());
    std::vector<std::uint32_t> ids;
    for (const auto& r : rig.service->registrations()) {
        // Every registration carries the TMBR signature, and the ids follow action order.
        EXPECT_EQ(r.id.signature, fourCharCode("TMBR"));
        ids.push_back(r.id.id);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));

    // Disabling unregisters everything but keeps the handler installed and the bindings unchanged.
    manager->setEnabled(false);
    EXPECT_FALSE(manager->isEnabled());
    EXPECT_TRUE(rig.service->registrations().empty());
    EXPECT_TRUE(manager->registered().empty());
    EXPECT_TRUE(manager->eventHandler()) << "the handler stays installed";
    EXPECT_EQ(manager->combos().value(), HotKeyManager::defaultCombos()) << "bindings stay";

    manager->setEnabled(true);
    // Enabling again registers anew but reuses the installed handler.
    EXPECT_EQ(rig.service->installCalls(), 1) << "no second handler";
    EXPECT_EQ(rig.service->handlerCount(), 1u);
    EXPECT_EQ(rig.service->registrations().size(), 7u);
}

TEST(HotKeyManager, FailedHandlerInstallationIsTriedAgainAtTheNextEnabling) {
    Rig rig;
    // Only the first handler installation fails. Enabling still registers all seven, and the next
    // setEnabled(true) installs the handler without doubling the registrations.
    rig.service->failHandlerInstallations(1);
    auto manager = rig.make();
    manager->setEnabled(true);
    EXPECT_FALSE(manager->eventHandler());
    EXPECT_EQ(rig.service->registrations().size(), 7u) << "registering goes on";
    manager->setEnabled(true);
    EXPECT_TRUE(manager->eventHandler());
    EXPECT_EQ(rig.service->installCalls(), 2);
    EXPECT_TRUE(rig.service->press(35, ctrlOpt));
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::nextPreset});
}

// registerAll replaces earlier registrations rather than adding to them, and unregisterAll on an
// empty set is harmless.
TEST(HotKeyManager, RegisterAllTwiceLeavesOneRegistrationPerBinding) {
    Rig rig;
    auto manager = rig.make();
    manager->registerAll();
    manager->registerAll();
    EXPECT_EQ(rig.service->registrations().size(), 7u);
    EXPECT_EQ(manager->registered().size(), 7u);
    manager->unregisterAll();
    EXPECT_TRUE(rig.service->registrations().empty());
    manager->unregisterAll();
    EXPECT_TRUE(manager->registered().empty());
}

TEST(HotKeyManager, RefusedBindingIsLoggedSkippedAndTriedAgain) {
    Rig rig;
    // The service refuses Ctrl+Alt+Shift+M as if another client held it.
    rig.service->holdElsewhere(46, ctrlOptShift);
    auto manager = rig.make();
    CapturingLogSink log;
    manager->setEnabled(true);
    // The log line names the combination by its display string and carries the service's status
    // number.
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Tembrel: couldn't register shortcut Ctrl+Alt+Shift+M (-9878) "
                               "— probably in use by another app"});
    EXPECT_EQ(manager->registered().size(), 6u);
    EXPECT_TRUE(manager->combos().value().contains(A::outputMute)) << "a refused binding stays";
    EXPECT_TRUE(rig.service->press(46, ctrlOpt));
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::appMute});

    log.clear();
    manager->registerAll();
    // Each registerAll retries the refused binding, so it logs once more.
    EXPECT_EQ(log.lines().size(), 1u) << "tried again with every registration";
}

TEST(HotKeyManager, EqualCombosInAStoredFileRegisterOnlyTheFirst) {
    Rig rig;
    // In action order appMute registers first. outputMute's equal combo is then refused and logged
    // like a clash with another app.
    store(rig.defaults, R"({"appMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"},)"
                        R"("outputMute":{"keyCode":46,"carbonModifiers":6144,"keyLabel":"M"}})");
    auto manager = rig.make();
    CapturingLogSink log;
    manager->setEnabled(true);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "Tembrel: couldn't register shortcut Ctrl+Alt+M (-9878) "
                               "— probably in use by another app"});
    EXPECT_TRUE(rig.service->press(46, ctrlOpt));
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::appMute}) << "one press, one action";
}

TEST(HotKeyManager, StoredLabelIsLoggedAsPlainText) {
    Rig rig;
    // A code with no key here: the stored label is what names it.
    store(rig.defaults, R"({"appMute":{"keyCode":999,"carbonModifiers":0,"keyLabel":"%s%n\nTembrel: x"}})");
    // The service refuses code 999, so the stored label is what the log line shows.
    rig.service->holdElsewhere(999, 0);
    auto manager = rig.make();
    CapturingLogSink log;
    manager->registerAll();
    // The label goes into the log verbatim: its format characters are not expanded, and its
    // newline stays inside the one line.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Tembrel: couldn't register shortcut %s%n\nTembrel: x (-9878) — "
                                                    "probably in use by another app"});
}

TEST(HotKeyManager, HotKeyIdsRunTheirActions) {
    struct Case {
        std::uint32_t id;
        std::optional<ShortcutAction> action;
    };
    // Ids 1 to 7 name the actions in action order; 0, 8, 9 and the largest value run nothing.
    const Case cases[] = {
        {0, std::nullopt},          {1, A::appVolumeUp}, {2, A::appVolumeDown},     {3, A::appMute},
        {4, A::outputVolumeUp},     {5, A::outputVolumeDown}, {6, A::outputMute},   {7, A::nextPreset},
        {8, std::nullopt},          {9, std::nullopt},   {0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        Rig rig;
        auto manager = rig.make();
        manager->handleHotKey(c.id);
        std::vector<ShortcutAction> expected;
        if (c.action) expected.push_back(*c.action);
        EXPECT_EQ(rig.actions, expected) << "id " << c.id;
    }
    Rig rig;
    auto manager = rig.make();
    // A null onAction is allowed: handleHotKey then runs nothing.
    manager->onAction = nullptr;
    manager->handleHotKey(3);  // nothing set: nothing happens
}

TEST(HotKeyManager, EventHandlerAnswers) {
    const std::uint32_t ours = fourCharCode("TMBR");
    struct Case {
        const char* name;
        std::optional<EventHotKeyID> parameter;
        OSStatus status;
        std::vector<ShortcutAction> actions;
    };
    // Events with our signature are answered noErr even when the id has no action. Another
    // signature gets eventNotHandledErr, and a missing parameter gets eventParameterNotFoundErr.
    const Case cases[] = {
        {"our id 3", EventHotKeyID{ours, 3}, noErr, {A::appMute}},
        {"our id 7", EventHotKeyID{ours, 7}, noErr, {A::nextPreset}},
        {"our id 0", EventHotKeyID{ours, 0}, noErr, {}},
        {"our id 9", EventHotKeyID{ours, 9}, noErr, {}},
        {"another signature", EventHotKeyID{fourCharCode("XXXX"), 3}, eventNotHandledErr, {}},
        {"no parameter", std::nullopt, eventParameterNotFoundErr, {}},
    };
    for (const Case& c : cases) {
        Rig rig;
        auto manager = rig.make();
        manager->setEnabled(true);
        EXPECT_EQ(rig.service->deliver(HotKeyEvent{c.parameter}), c.status) << c.name;
        EXPECT_EQ(rig.actions, c.actions) << c.name;
    }
    Rig rig;
    auto manager = rig.make();
    const HotKeyEvent event{EventHotKeyID{ours, 3}};
    // Called directly, the static handler answers eventNotHandledErr when there is no event or no
    // manager in its last argument.
    EXPECT_EQ(HotKeyManager::hotKeyEventHandler(nullptr, nullptr, manager.get()), eventNotHandledErr);
    EXPECT_EQ(HotKeyManager::hotKeyEventHandler(nullptr, &event, nullptr), eventNotHandledErr);
    EXPECT_TRUE(rig.actions.empty());
}

TEST(HotKeyManager, ActionMayChangeBindingsWhileItRuns) {
    Rig rig;
    auto manager = rig.make();
    manager->setEnabled(true);
    // The action unbinds its own combination while it is being dispatched. The second press then
    // finds nothing registered, and six registrations remain.
    manager->onAction = [&](ShortcutAction a) {
        rig.actions.push_back(a);
        manager->setCombo(std::nullopt, a);
    };
    EXPECT_TRUE(rig.service->press(46, ctrlOpt));
    EXPECT_FALSE(rig.service->press(46, ctrlOpt));
    EXPECT_EQ(rig.actions, std::vector<ShortcutAction>{A::appMute});
    EXPECT_EQ(rig.service->registrations().size(), 6u);
}

TEST(HotKeyManager, DestroyedManagerLeavesNothingBehindInTheService) {
    Rig rig;
    {
        auto manager = rig.make();
        manager->setEnabled(true);
    }
    // Destroying an enabled manager removes its handler and all its registrations from the
    // service.
    EXPECT_EQ(rig.service->handlerCount(), 0u);
    EXPECT_TRUE(rig.service->registrations().empty());
    // With the handler gone, an event with our signature is no longer handled.
    EXPECT_EQ(rig.service->deliver(HotKeyEvent{EventHotKeyID{fourCharCode("TMBR"), 3}}), eventNotHandledErr);
}

}  // namespace
}  // namespace tembrel
