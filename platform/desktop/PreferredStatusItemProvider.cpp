/*
 * Picks, in order, the first provider that reports itself available, falling back to the last one.
 */
#include "platform/desktop/PreferredStatusItemProvider.h"

namespace tembrel {

PreferredStatusItemProvider::PreferredStatusItemProvider(std::vector<std::shared_ptr<StatusItemProvider>> providers)
    : providers_(std::move(providers)) {}

bool PreferredStatusItemProvider::isAvailable() const {
    for (const auto& provider : providers_)
        if (provider->isAvailable()) return true;
    return false;
}

std::unique_ptr<StatusItem> PreferredStatusItemProvider::makeStatusItem() {
    // No providers means no item; the fallback below would otherwise call back() on an empty
    // vector.
    if (providers_.empty()) return nullptr;
    for (const auto& provider : providers_)
        if (provider->isAvailable()) return provider->makeStatusItem();
    return providers_.back()->makeStatusItem();
}

Cancellable PreferredStatusItemProvider::watchAvailability(std::function<void()> onChange) {
    // Shared so that copies of the returned Cancellable hold one list; clearing it drops every
    // provider's watch at once.
    auto watches = std::make_shared<std::vector<Cancellable>>();
    for (const auto& provider : providers_) watches->push_back(provider->watchAvailability(onChange));
    return Cancellable([watches] { watches->clear(); });
}

}  // namespace tembrel
