/*
 * Tests AppServices in two ways. The constructor runs the two makers in order, hot keys first and
 * then the updater, and its settings and presets read and write the preferences it is given.
 * shared() builds one instance on its first call and returns that same instance on every later
 * call.
 */
#include <gtest/gtest.h>

#include "app/AppServices.h"
#include "app/shortcuts/HotKeyManager.h"
#include "app/system/UpdaterManager.h"
#include "platform/input/SimulatedHotKeyService.h"

namespace tembrel {
namespace {

TEST(AppServices, MakesItsServicesInOrderOverTheGivenPreferences) {
    Preferences defaults;
    // A non-default value, so that reading false at the end shows the settings read these
    // preferences and not a fresh store.
    defaults.setBool(AppSettings::shortcutsEnabledKey, false);
    std::vector<std::string> made;
    AppServices::Makers makers{[&] {
                                   made.push_back("hotKeys");
                                   return std::make_shared<HotKeyManager>(
                                       defaults, std::make_shared<SimulatedHotKeyService>());
                               },
                               [&] {
                                   made.push_back("updater");
                                   return std::make_shared<UpdaterManager>();
                               }};
    AppServices services(defaults, makers);
    EXPECT_EQ(made, (std::vector<std::string>{"hotKeys", "updater"}));
    EXPECT_FALSE(services.settings().shortcutsEnabled().value());
    services.presets().save("Evening", {}, std::nullopt);
    // The preset store writes into the very Preferences object passed to the constructor.
    EXPECT_TRUE(defaults.contains(PresetStore::key));
}

TEST(AppServices, TheSharedInstanceIsMadeOnceAndKept) {
    // Never destroyed: it lives on for the rest of this test program.
    static Preferences defaults;
    int made = 0;
    AppServices::Makers makers{[&] {
                                   ++made;
                                   return std::make_shared<HotKeyManager>(
                                       defaults, std::make_shared<SimulatedHotKeyService>());
                               },
                               [] { return std::make_shared<UpdaterManager>(); }};
    AppServices& first = AppServices::shared(defaults, makers);
    AppServices& second = AppServices::shared(defaults, makers);
    EXPECT_EQ(&first, &second);
    // The overload with no arguments returns the instance that the first call made.
    EXPECT_EQ(&AppServices::shared(), &first);
    // The second call with makers does not run them again, so the hot-key maker ran only once.
    EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace tembrel
