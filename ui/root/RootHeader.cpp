#include "ui/root/RootHeader.h"

#include <QHBoxLayout>

#include "ui/common/StyledText.h"
#include "ui/common/ViewTheme.h"
#include "ui/header/DisplayModeToggleButton.h"
#include "ui/root/ArtworkView.h"
#include "ui/root/SettingsButton.h"

namespace tembrel {

RootHeader::RootHeader(const Metrics& metrics, DisplayModeBinding displayMode, SettingsPanelMaker makePanel,
                       SettingsPanelInputs panelInputs, QWidget* parent)
    : QWidget(parent), metrics_(metrics) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics.spacing);
    artwork_ = new ArtworkView(metrics.artwork, this);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);
    title_ = new StyledText(QStringLiteral("Tembrel"), systemFont(metrics.titleSize, QFont::Bold),
                            StyledText::Style::primary, this);
    // On one line at its ideal size: the title keeps its width before the toggle's text.
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    toggle_ = new DisplayModeToggleButton(std::move(displayMode), metrics.toggleIconSize, this);
    row->addWidget(toggle_, 0, Qt::AlignVCenter);
    settings_ = new SettingsButton(metrics.gearGlyph, metrics.gearFrame, std::move(makePanel), std::move(panelInputs),
                                   this);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RootHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    offerToggleWidth();
}

void RootHeader::offerToggleWidth() {
    // What the row leaves the toggle once everything else has its width; it
    // does not depend on the toggle's own form, so the choice is stable.
    const int others = artwork_->width() + title_->sizeHint().width() + settings_->sizeHint().width();
    const int spacings = 3 * metrics_.spacing;
    toggle_->setOfferedWidth(width() - others - spacings);
}

}  // namespace tembrel
