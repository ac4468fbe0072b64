/*
 * Builds the shortcuts editor's widgets and keeps them in step with the model and the stores. The
 * constructor fills in a default beep and an application-wide key monitor and hands both to the
 * ShortcutsViewModel it owns. It lays out a scrolling body (header, master switch, card of
 * recorder rows) above a fixed footer, then subscribes to the bound combos, the recording state
 * and the enabled setting. Clicks go to the model; changes come back only through those
 * subscriptions, which call syncLabels or syncEnabled. Showing the view gives it the focus, and
 * hiding it ends any recording.
 */
#include "ui/shortcuts/ShortcutsView.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/AdaptiveButton.h"
#include "ui/common/FittingScrollArea.h"
#include "ui/common/StyledText.h"
#include "ui/common/ViewTheme.h"
#include "ui/settings/SettingsPieces.h"
#include "ui/setup/SetupCard.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/WrappingText.h"
#include "ui/shortcuts/QtKeyMonitor.h"
#include "ui/shortcuts/RecorderButton.h"

namespace tembrel {

ShortcutsView::ShortcutsView(HotKeyManager& hotKeys, AppSettings& settings, const QColor& accentColor,
                             KeyMonitorFactory installKeyMonitor, std::function<void()> beep, QWidget* parent)
    : QWidget(parent), accent_(accentColor) {
    // The same beep serves the default monitor, for keys it cannot name, and the model, for
    // refused combinations.
    if (!beep) beep = [] { QApplication::beep(); };
    if (!installKeyMonitor) installKeyMonitor = QtKeyMonitor::factory(beep);
    model_ = std::make_unique<ShortcutsViewModel>(hotKeys, settings, std::move(installKeyMonitor), beep);

    setFixedWidth(viewWidth);
    // Takes the focus when the window opens (see showEvent); Tab moves on to the controls.
    setFocusPolicy(Qt::ClickFocus);
    // The tint only; the colour scheme is the window's.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, accent_);
    setPalette(p);

    // The header, the switch and the rows scroll on a short screen; the
    // footer with Reset to Defaults stays below them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 24, 0, 24);
    outer->setSpacing(16);
    // The body goes into the scroll area added below; the footer sits in outer directly, so it
    // never scrolls.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(16);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    header->addWidget(new StyledText(QStringLiteral("Keyboard Shortcuts"), systemFont(20, QFont::Bold),
                                     StyledText::Style::primary, this));
    auto* subtitle = new WrappingText(
        QStringLiteral("Work in any app. “Front app” means whichever app you're using — handy for turning one app "
                       "down without opening Tembrel."),
        systemFont(11), WrappingText::Style::secondary, this);
    // The view's 460 minus the column's 24-point margins on both sides gives 412.
    subtitle->setFixedWidth(viewWidth - 48);
    header->addWidget(subtitle);
    column->addLayout(header);

    auto* enableRow = new QHBoxLayout;
    enableRow->addWidget(new StyledText(QStringLiteral("Enable keyboard shortcuts"), systemFont(12),
                                        StyledText::Style::primary, this));
    enableRow->addStretch(1);
    enable_ = new SwitchToggle(this);
    enableRow->addWidget(enable_);
    column->addLayout(enableRow);
    // The switch only writes the setting; its checked state comes back through the
    // shortcutsEnabled subscription, which also dims the rows.
    connect(enable_, &QAbstractButton::clicked, this, [this](bool on) { model_->setShortcutsEnabled(on); });

    box_ = new SetupCard(0, this);
    box_->setContentsMargins(12, 0, 12, 0);
    auto* rows = new QVBoxLayout(box_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Rows follow the order of allShortcutActions, with a divider between neighbours and none
    // after the last, so n actions give n−1 dividers.
    for (std::size_t i = 0; i < allShortcutActions.size(); ++i) {
        const ShortcutAction action = allShortcutActions[i];
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(new StyledText(QString::fromStdString(shortcutTitle(action)), systemFont(13),
                                      StyledText::Style::primary, box_));
        row->addStretch(1);
        auto* recorder = new RecorderButton(accent_, box_);
        // recorder(action) uses at() on this map and throws for an action not in
        // allShortcutActions.
        recorders_[action] = recorder;
        // Clicking the row being recorded stops it; clicking another row moves the recording to
        // that action.
        connect(recorder, &QAbstractButton::clicked, this, [this, action] { model_->toggleRecording(action); });
        row->addWidget(recorder);
        rows->addLayout(row);
        if (i + 1 < allShortcutActions.size()) rows->addWidget(new SettingsDivider(box_));
    }
    // syncEnabled and rowsOpacity read this effect back with a static_cast, so it must stay a
    // QGraphicsOpacityEffect.
    box_->setGraphicsEffect(new QGraphicsOpacityEffect(box_));
    column->addWidget(box_);
    outer->addWidget(new FittingScrollArea(body, this), 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 0, 24, 0);
    reset_ = new AdaptiveButton(QStringLiteral("Reset to Defaults"), false, ControlSize::regular, this);
    reset_->setFont(systemFont(12));
    connect(reset_, &QPushButton::clicked, this, [this] { model_->resetToDefaults(); });
    footer->addWidget(reset_);
    // Wraps rather than cutting the keys off when a wide font leaves too little room.
    auto* hint = new WrappingText(QString::fromStdString(shortcutsHint()),
                                  systemFont(10), WrappingText::Style::secondary, this);
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->addWidget(hint, 1);
    outer->addLayout(footer);

    // Any change to the bindings or to which row records relabels every row.
    subscriptions_.insert(hotKeys.combos().sink([this](const ShortcutCombos&) { syncLabels(); }));
    subscriptions_.insert(model_->recording().sink([this](const std::optional<ShortcutAction>&) { syncLabels(); }));
    // This sink only mirrors the setting into the switch and the rows box; it does not touch a
    // recording in progress.
    subscriptions_.insert(settings.shortcutsEnabled().sink([this](bool on) {
        enable_->setChecked(on);
        syncEnabled();
    }));
}

ShortcutsView::~ShortcutsView() {
    // Subscriptions are cancelled before the model goes, because the model's destructor stops any
    // recording and would otherwise notify a sink that calls into the half-destroyed model.
    subscriptions_.cancelAll();
    model_.reset();
}

QWidget* ShortcutsView::rowsBox() const { return box_; }

qreal ShortcutsView::rowsOpacity() const {
    return static_cast<QGraphicsOpacityEffect*>(box_->graphicsEffect())->opacity();
}

void ShortcutsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The view itself holds the keyboard focus when the window opens, so no
    // button does: Space on "Reset to Defaults" would replace every binding.
    if (!event->spontaneous()) setFocus(Qt::ActiveWindowFocusReason);
}

void ShortcutsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only hides made by the program end the recording; a spontaneous hide such as minimising
    // keeps it going.
    if (!event->spontaneous()) model_->stopRecording();
}

void ShortcutsView::syncLabels() {
    // Read once, so every row is compared against the same value.
    const std::optional<ShortcutAction> recording = model_->recording().value();
    for (auto& [action, recorder] : recorders_) {
        recorder->setText(QString::fromStdString(model_->comboLabel(action)));
        recorder->setRecording(recording == action);
        // The new label changes sizeHint, so the layout must measure the button again.
        recorder->updateGeometry();
    }
}

void ShortcutsView::syncEnabled() {
    const bool on = model_->rowsEnabled();
    box_->setEnabled(on);
    // Half opacity greys the disabled rows as a whole.
    static_cast<QGraphicsOpacityEffect*>(box_->graphicsEffect())->setOpacity(on ? 1.0 : 0.5);
}

}  // namespace tembrel
