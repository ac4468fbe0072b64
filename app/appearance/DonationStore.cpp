#include "app/appearance/DonationStore.h"

namespace tembrel {

// Read with the converting Boolean read: a stored 1 or "YES" counts as dismissed.
DonationStore::DonationStore(Preferences& defaults)
    : defaults_(defaults),
      isBannerDismissed_(defaults.boolForKey(key)),
      reloading_(defaults.whenChangedOutside({key}, [this] { isBannerDismissed_ = defaults_.boolForKey(key); })) {}

void DonationStore::setIsBannerDismissed(bool dismissed) {
    isBannerDismissed_ = dismissed;
    defaults_.setBool(key, isBannerDismissed_.value());
}

}  // namespace tembrel
