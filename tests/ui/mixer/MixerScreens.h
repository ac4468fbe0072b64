/*
 * Hosts an AppListSection the way the window shows it, for screenshot tests. The widget paints the
 * themed backdrop itself and lays the section on a rounded card. A stretch below the card keeps it
 * at the top, and the width is fixed. The section and card stay public, so tests can click into
 * rows and the drawer and read their state.
 */
#pragma once

#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "support/QtApplication.h"
#include "ui/common/AppBackdrop.h"
#include "ui/common/CardBackground.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/AppListSection.h"

namespace tembrel::test {

// A window-like frame for looking at the list: the themed backdrop, and the
// list section on a card padded 16 points, as the window shows it.
class ListScreen : public QWidget {
public:
    ListScreen(MixerStores stores, const ThemeLook& look, ColorScheme scheme, int width = 460,
               std::shared_ptr<MixerStoreCalls> calls = nullptr, PresetsMenu::Prompt prompt = {})
        : look_(look) {
        applyColorScheme(this, scheme, look.accent);
        auto* outer = new QVBoxLayout(this);
        // Subtracts the card's shadow margins, so the card's drawn edge rather than its shadow
        // sits 16 points from the frame's edge.
        outer->setContentsMargins(QMargins(16, 16, 16, 16) - CardBackground::shadowMargins());
        card = new CardBackground(16, this);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(0, 0, 0, 0);
        // The look is captured by value, so the section reads this screen's look even if the
        // caller's copy goes away.
        section = new AppListSection(std::move(stores), [look] { return look; }, card, std::move(calls), std::move(prompt));
        inner->addWidget(section);
        outer->addWidget(card);
        // Takes up any extra height below the card, so a taller frame leaves the card at the top
        // instead of stretching it.
        outer->addStretch(1);
        setFixedWidth(width);
    }

    AppListSection* section;
    CardBackground* card;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Reads the scheme back from the widget, as set by applyColorScheme, and uses the stored
        // look's accent, so the backdrop matches the card and rows.
        AppBackdrop::paint(painter, rect(), colorSchemeOf(this), look_.accent);
    }

private:
    ThemeLook look_;
};

}  // namespace tembrel::test
