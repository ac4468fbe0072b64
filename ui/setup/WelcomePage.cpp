/*
 * Lays out the welcome page as a vertically centred column: the theme artwork, the title, the body
 * text and a privacy line with its lock symbol, with texts from setupWelcomeTexts. The artwork
 * label shows nothing until setTheme gives it a pixmap, which SetupView does from its look sync.
 * setTheme can be called again whenever the theme changes, and each call replaces the previous
 * pixmap.
 */
#include "ui/setup/WelcomePage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/appearance/AppImages.h"
#include "ui/common/SharedAppImage.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/model/SetupPageTexts.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

WelcomePage::WelcomePage(QWidget* parent) : QWidget(parent) {
    const SetupWelcomeTexts texts = setupWelcomeTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // Equal stretches above and below split the spare height, so the group stays centred
    // vertically.
    column->addStretch(1);

    artwork_ = new QLabel(this);
    artwork_->setFixedSize(110, 110);
    artwork_->setAlignment(Qt::AlignCenter);
    column->addWidget(artwork_, 0, Qt::AlignHCenter);

    auto* title = new WrappingText(QString::fromStdString(texts.title), systemFont(28, QFont::Bold),
                                   WrappingText::Style::primary, this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without wrapping, the title stays on one line and WrappingText falls back to QLabel's own
    // size hints.
    title->setWordWrap(false);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* body = new WrappingText(QString::fromStdString(texts.body), systemFont(13), WrappingText::Style::secondary,
                                  this);
    body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // With a maximum width, WrappingText sizes itself to its longest line up to 360 points, so the
    // centring alignment has a narrower box to centre.
    body->setMaximumWidth(360);
    column->addWidget(body, 0, Qt::AlignHCenter);

    // The promise, with 4 points more room above it.
    auto* privacy = new QWidget(this);
    auto* privacyRow = new QHBoxLayout(privacy);
    privacyRow->setContentsMargins(0, 4, 0, 0);
    privacyRow->setSpacing(5);
    privacyRow->addWidget(new SymbolIcon("lock.shield.fill", 12, SymbolIcon::Style::tint, privacy), 0,
                          Qt::AlignTop);
    auto* line = new WrappingText(QString::fromStdString(texts.privacyLine), systemFont(11),
                                  WrappingText::Style::tint, privacy);
    // The privacy line gets its own cap of 390 points, so a long promise wraps instead of widening
    // the page.
    line->setMaximumWidth(390);
    privacyRow->addWidget(line);
    column->addWidget(privacy, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void WelcomePage::setTheme(AppIconTheme theme) {
    const qreal ratio = devicePixelRatioF();
    // The pixmap is asked for at the widget's current pixel ratio, so it fills the fixed 110-point
    // label sharply on high-density screens.
    QPixmap pm = sharedAppImage(overlayImageName(theme)).pixmap(QSize(110, 110), ratio);
    artwork_->setPixmap(pm);
}

}  // namespace tembrel
