#include "app/AppServices.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace tembrel {

namespace {

// Deliberately never deleted: views may reach it until the process ends, and
// no destructor should run while other static objects are being torn down.
AppServices* sharedInstance = nullptr;
std::once_flag sharedOnce;

}  // namespace

AppServices::AppServices(Preferences& defaults, const Makers& makers)
    : settings_(std::make_shared<AppSettings>(defaults)),
      presets_(std::make_shared<PresetStore>(defaults)),
      hotKeys_(makers.hotKeys()),
      updater_(makers.updater()) {}

AppServices& AppServices::shared(Preferences& defaults, const Makers& makers) {
    std::call_once(sharedOnce, [&] { sharedInstance = new AppServices(defaults, makers); });
    return *sharedInstance;
}

AppServices& AppServices::shared() {
    if (!sharedInstance) {
        std::fputs("Tembrel: the shared services were used before they were made\n", stderr);
        std::abort();
    }
    return *sharedInstance;
}

}  // namespace tembrel
