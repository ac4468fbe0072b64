#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/appearance/DonationStore.h"
#include "ui/common/CardBackground.h"

namespace tembrel {

class AdaptiveButton;
class SymbolButton;
class SymbolIcon;

// The last card of the mixer until it is closed for good: asks for a
// donation and opens the donation page in the browser. Its cup takes the
// tint of the view tree, the theme's accent colour.
class DonationBannerView : public CardBackground {
    Q_OBJECT
public:
    static constexpr int padding = 14;

    // openURL: how the page is opened (the desktop's browser when none is given).
    DonationBannerView(std::shared_ptr<DonationStore> donationStore, QWidget* parent = nullptr,
                       std::function<void(const std::string&)> openURL = {});

    AdaptiveButton* donateButton() const { return donate_; }
    SymbolButton* closeButton() const { return close_; }

    // Opens the donation page; the banner stays.
    void openDonationPage();
    // Hides the banner for good (the store keeps it).
    void dismiss();

private:
    std::shared_ptr<DonationStore> donationStore_;
    std::function<void(const std::string&)> openURL_;
    SymbolIcon* cup_;
    AdaptiveButton* donate_;
    SymbolButton* close_;
};

}  // namespace tembrel
