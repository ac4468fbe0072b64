#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/StatusItem.h"

namespace tembrel {

// Makes the tray icon with the first of its providers that can show one now:
// our own StatusNotifierItem where a watcher is present, Qt's tray icon (no
// scrolling) where not. Asked again at every making, so a tray that came or
// went since is taken into account.
class PreferredStatusItemProvider final : public StatusItemProvider {
public:
    explicit PreferredStatusItemProvider(std::vector<std::shared_ptr<StatusItemProvider>> providers);

    bool isAvailable() const override;
    // The last provider's item when none is available.
    std::unique_ptr<StatusItem> makeStatusItem() override;
    // Any provider's news.
    Cancellable watchAvailability(std::function<void()> onChange) override;

private:
    std::vector<std::shared_ptr<StatusItemProvider>> providers_;
};

}  // namespace tembrel
