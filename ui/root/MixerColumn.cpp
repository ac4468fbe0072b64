/*
 * Builds the scrolling column of mixer cards and keeps it in step with the donation store. The
 * constructor wraps the output section and the application list in card backgrounds, takes
 * ownership of the footer and lays everything out. A subscription to the banner-dismissed value
 * then creates or deletes the banner on each change. Every change goes through arrange, which
 * rebuilds the layout from nothing, so the order is always output card, list card, the banner if
 * there is one, the footer if there is one, then a stretch that keeps the items at the top.
 */
#include "ui/root/MixerColumn.h"

#include <QVBoxLayout>

#include "ui/common/CardBackground.h"
#include "ui/header/DonationBannerView.h"
#include "ui/mixer/AppListSection.h"
#include "ui/output/OutputVolumeSection.h"

namespace tembrel {

namespace {
// Moves content into a new background, filling it through a layout with no margins, and returns
// the background for the caller to place.
CardBackground* card(int padding, QWidget* content, QWidget* parent) {
    auto* background = new CardBackground(padding, parent);
    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    content->setParent(background);
    inner->addWidget(content);
    return background;
}
}  // namespace

MixerColumn::MixerColumn(const RootViewInputs& inputs, const Metrics& metrics, std::function<ThemeLook()> themeLook,
                         QWidget* footer, QWidget* parent)
    : QWidget(parent), donationStore_(inputs.donationStore), openURL_(inputs.openURL) {
    layout_ = new QVBoxLayout(this);
    // The cards draw their shadows inside their own edges: the margins and the
    // gaps between the items take them into account.
    const QMargins shadow = CardBackground::shadowMargins();
    // The top margin stays 0; each other margin gives back the shadow on its side, so with a side
    // margin of 16 and a left shadow of 4 the layout's left margin is 12 and the visible card edge
    // still lands at 16.
    layout_->setContentsMargins(metrics.sideMargin - shadow.left(), 0, metrics.sideMargin - shadow.right(),
                                metrics.bottomMargin - shadow.bottom());
    layout_->setSpacing(0);
    // Both shadows fall inside the gap, one under the card above and one over the card below; with
    // a spacing of 8 and shadows of 6 and 4 the gap is -2.
    cardGap_ = metrics.spacing - shadow.bottom() - shadow.top();  // may be negative: shadows overlap
    // The footer sits under a card but draws no shadow of its own, so only the bottom shadow is
    // taken off.
    footerGap_ = metrics.spacing - shadow.bottom();

    output_ = new OutputVolumeSection(inputs.mixer.masterVolumeStore, inputs.mixer.outputDeviceStore,
                                      *inputs.mixer.defaults, themeLook);
    outputCard_ = card(metrics.cardPadding, output_, this);
    list_ = new AppListSection(inputs.mixer, themeLook);
    listCard_ = card(metrics.cardPadding, list_, this);
    // The footer belongs to the column before arrange adds it to the layout.
    if (footer) footer->setParent(this);
    footer_ = footer;
    arrange();
    // Without a donation store no banner is ever made.
    if (donationStore_)
        bannerSubscription_ = donationStore_->isBannerDismissed().sink([this](bool dismissed) { syncBanner(dismissed); });
}

// Ends the subscription so the store no longer calls syncBanner on this column.
MixerColumn::~MixerColumn() { bannerSubscription_.cancel(); }

void MixerColumn::syncBanner(bool dismissed) {
    // Nothing to do when the state already matches: dismissed with no banner, or shown with one.
    // This also stops a repeated "shown" value from making a second banner.
    if (dismissed == (banner_ == nullptr)) return;
    if (dismissed) {
        // Later: the banner may be inside the handler of its own close button.
        layout_->removeWidget(banner_);
        banner_->hide();
        banner_->deleteLater();
        banner_ = nullptr;
    } else {
        // The banner is parented here; arrange puts it between the list card and the footer.
        banner_ = new DonationBannerView(donationStore_, this, openURL_);
    }
    arrange();
}

void MixerColumn::arrange() {
    // Deleting a layout item leaves its widget alone.
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;
    layout_->addWidget(outputCard_);
    layout_->addSpacing(cardGap_);
    layout_->addWidget(listCard_);
    if (banner_) {
        layout_->addSpacing(cardGap_);
        layout_->addWidget(banner_);
    }
    if (footer_) {
        layout_->addSpacing(footerGap_);
        layout_->addWidget(footer_);
    }
    layout_->addStretch(1);
}

}  // namespace tembrel
