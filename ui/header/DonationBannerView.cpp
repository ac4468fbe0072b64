/*
 * Lays out the donation card as one row: the cup, two lines of text, the Donate button and a close
 * button. Donate hands the donation page to the given URL opener, or to the desktop's default
 * handler when none was given. Close marks the banner dismissed in the shared store, which keeps
 * that choice.
 */
#include "ui/header/DonationBannerView.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "app/system/WebLinks.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/SymbolIcon.h"

namespace tembrel {

DonationBannerView::DonationBannerView(std::shared_ptr<DonationStore> donationStore, QWidget* parent,
                                       std::function<void(const std::string&)> openURL)
    : CardBackground(padding, parent), donationStore_(std::move(donationStore)), openURL_(std::move(openURL)) {
    // An empty opener is replaced here, so openDonationPage() can call it without a check.
    if (!openURL_) {
        openURL_ = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    cup_ = new SymbolIcon("cup.and.saucer.fill", 18, SymbolIcon::Style::tint, this);
    cup_->setFixedSize(22, 22);
    row->addWidget(cup_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new StyledText(tr("Enjoying Tembrel?"), systemFont(13, QFont::DemiBold), StyledText::Style::primary,
                                    this));
    texts->addWidget(new StyledText(tr("Buy me a coffee."), systemFont(11), StyledText::Style::secondary, this));
    // A stretch of 1 gives the texts the spare width, so the buttons keep their size against the
    // trailing edge.
    row->addLayout(texts, 1);

    donate_ = new AdaptiveButton(tr("Donate"), true, ControlSize::regular, this);
    donate_->setFont(systemFont(12));
    connect(donate_, &QAbstractButton::clicked, this, &DonationBannerView::openDonationPage);
    row->addWidget(donate_);

    close_ = new SymbolButton("xmark.circle.fill", 15, 18, this);
    connect(close_, &QAbstractButton::clicked, this, &DonationBannerView::dismiss);
    row->addWidget(close_);
}

void DonationBannerView::openDonationPage() { openURL_(donationPageURL()); }

// Only the store changes here; this call does not hide the banner itself.
void DonationBannerView::dismiss() { donationStore_->setIsBannerDismissed(true); }

}  // namespace tembrel
