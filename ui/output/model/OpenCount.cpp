/*
 * Keeps at most one live OpenCount per Preferences object in a registry of weak pointers, so
 * holders of the same preferences share one published value. recordOpen writes the stored count
 * and makes the live instance reload.
 */
#include "ui/output/model/OpenCount.h"

#include <map>

namespace tembrel {

namespace {
// Held weakly: the count lives as long as some view holds it.
std::map<const Preferences*, std::weak_ptr<OpenCount>>& live() {
    static std::map<const Preferences*, std::weak_ptr<OpenCount>> holders;
    // Each lookup first drops expired entries, so an address reused by new preferences gets a
    // fresh count.
    std::erase_if(holders, [](const auto& entry) { return entry.second.expired(); });
    return holders;
}
}  // namespace

std::shared_ptr<OpenCount> OpenCount::shared(Preferences& defaults) {
    auto& slot = live()[&defaults];
    // lock fails for a new or expired slot; a fresh count is then made and stored weakly.
    if (auto existing = slot.lock()) return existing;
    auto made = std::make_shared<OpenCount>(defaults);
    slot = made;
    return made;
}

OpenCount::OpenCount(Preferences& defaults)
    : defaults_(defaults),
      value_(defaults.integerForKey(key)),
      reloading_(defaults.whenChangedOutside({key}, [this] { reload(); })) {}

void OpenCount::reload() { value_ = defaults_.integerForKey(key); }

void OpenCount::recordOpen(Preferences& defaults) {
    const std::int64_t count = defaults.integerForKey(key);
    // With hintOpenings 3, a stored 3 or more returns without writing, so the count stops at 3.
    if (count > hintOpenings - 1) return;
    defaults.setInteger(key, count + 1);
    auto& holders = live();
    // With no live holder there is nothing to reload; a later shared call reads the stored value
    // in its constructor.
    if (auto it = holders.find(&defaults); it != holders.end())
        if (auto holder = it->second.lock()) holder->reload();
}

}  // namespace tembrel
