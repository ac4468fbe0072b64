#pragma once

#include "platform/core/Published.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// Whether the donation banner was closed. Nothing sets it back to false.
// Every assignment publishes the flag and then stores it. Main thread only.
class DonationStore {
public:
    static constexpr const char* key = "Tembrel.donationBannerDismissed";

    explicit DonationStore(Preferences& defaults);

    const Published<bool>& isBannerDismissed() const { return isBannerDismissed_; }
    void setIsBannerDismissed(bool dismissed);

private:
    Preferences& defaults_;
    Published<bool> isBannerDismissed_;
    Cancellable reloading_;  // a flag stored from outside is taken as at start
};

}  // namespace tembrel
