/*
 * Builds the personalize page: a row of theme tiles, one per entry of allAppIconThemes, and a
 * System/Light/Dark picker. Presses go to the icon manager and the appearance store. Subscriptions
 * redraw the tiles' current mark and the picker's index from the published values. Without a
 * manager or store, the controls are shown but write nothing and are never synced.
 */
#include "ui/setup/PersonalizePage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/common/ViewTheme.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/ThemeTile.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

PersonalizePage::PersonalizePage(const SetupViewInputs& inputs, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    // Centred in the step area, like every page that does not scroll.
    column->addStretch(1);
    column->addWidget(makePageHeader(QStringLiteral("Personalize"),
                                     QStringLiteral("You can always change these later from Settings."), this));

    auto* icons = new QVBoxLayout;
    icons->setSpacing(10);
    icons->addWidget(new WrappingText(QStringLiteral("App Icon"), systemFont(15, QFont::Bold),
                                      WrappingText::Style::primary, this));
    auto* tileRow = new QHBoxLayout;
    tileRow->setSpacing(14);
    for (AppIconTheme theme : allAppIconThemes) {
        auto* tile = new ThemeTile(theme, this);
        tiles_.push_back(tile);
        tileRow->addWidget(tile, 0, Qt::AlignVCenter);
        // Every press stores the theme and sets the icon, also for the current one.
        if (auto manager = inputs.iconManager)
            connect(tile, &QAbstractButton::clicked, this, [manager, theme] { manager->setCurrentTheme(theme); });
    }
    tileRow->addStretch(1);
    icons->addLayout(tileRow);
    column->addLayout(icons);
    if (auto manager = inputs.iconManager)
        subscriptions_.insert(manager->currentTheme().sink([this](AppIconTheme current) {
            // Each publication rewrites every tile, so at most the tile matching the current theme
            // is marked.
            for (ThemeTile* tile : tiles_) tile->setCurrent(tile->theme() == current);
        }));

    auto* appearance = new QVBoxLayout;
    appearance->setSpacing(10);
    appearance->addWidget(new WrappingText(QStringLiteral("Appearance"), systemFont(15, QFont::Bold),
                                           WrappingText::Style::primary, this));
    // The selected index is looked up in allAppearanceModes, and the sink casts the mode straight
    // to an index. The enum values must therefore be 0, 1 and 2, in the order of these titles.
    appearance_ = new SegmentedPicker({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}, this);
    appearance->addWidget(appearance_);
    column->addLayout(appearance);
    column->addStretch(1);
    if (auto store = inputs.appearanceStore) {
        connect(appearance_, &SegmentedPicker::selected, this, [store](int index) {
            store->setMode(allAppearanceModes[static_cast<std::size_t>(index)]);
        });
        subscriptions_.insert(store->mode().sink([this](AppearanceMode mode) {
            appearance_->setCurrentIndex(static_cast<int>(mode));
        }));
    }
}

}  // namespace tembrel
