#pragma once

#include <QWidget>
#include <functional>

#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/root/RootViewInputs.h"

class QVBoxLayout;

namespace tembrel {

class AppListSection;
class CardBackground;
class DonationBannerView;
class OutputVolumeSection;

// The scrolling column of the mixer's cards: the output card, the application
// list card and, while it is not dismissed, the donation banner; then an
// optional footer. Cards are padded by cardPadding inside their background.
class MixerColumn : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int cardPadding;
        int spacing;
        int sideMargin;
        int bottomMargin;
    };

    MixerColumn(const RootViewInputs& inputs, const Metrics& metrics, std::function<ThemeLook()> themeLook,
                QWidget* footer = nullptr, QWidget* parent = nullptr);
    ~MixerColumn() override;

    OutputVolumeSection* outputSection() const { return output_; }
    AppListSection* listSection() const { return list_; }
    CardBackground* outputCard() const { return outputCard_; }
    CardBackground* listCard() const { return listCard_; }
    // The banner while it is shown, else null.
    DonationBannerView* banner() const { return banner_; }

private:
    void syncBanner(bool dismissed);
    // Lays the items out in their order, with the gaps between them.
    void arrange();

    std::shared_ptr<DonationStore> donationStore_;
    std::function<void(const std::string&)> openURL_;
    QVBoxLayout* layout_;
    CardBackground* outputCard_;
    OutputVolumeSection* output_;
    CardBackground* listCard_;
    AppListSection* list_;
    DonationBannerView* banner_ = nullptr;
    QWidget* footer_ = nullptr;
    int cardGap_ = 0;
    int footerGap_ = 0;
    Cancellable bannerSubscription_;
};

}  // namespace tembrel
