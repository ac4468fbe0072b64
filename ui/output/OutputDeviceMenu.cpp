/*
 * Draws a compact pull-down button for the target device and opens a popup menu built from its
 * items on click. sync replaces the items every time but relayouts and repaints only when the
 * label changes. sizeHint and minimumSizeHint let a long label shrink to about a dozen average
 * characters, and paintEvent fits the label into what remains. A click builds a fresh QMenu, runs
 * it in a nested loop under the tracking run-loop mode, then deletes it; a chosen action hands a
 * copy of its item to onChoose.
 */
#include "ui/output/OutputDeviceMenu.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

#include "platform/core/RunLoop.h"
#include "ui/common/FocusMark.h"
#include "ui/common/LiteralTitle.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
constexpr double fontSize = 13;
constexpr double chevronSize = 9;
constexpr int padding = 8;
constexpr int gap = 6;
constexpr int buttonHeight = 22;
}  // namespace

OutputDeviceMenu::OutputDeviceMenu(std::function<void(const OutputMenuItem&)> onChoose, QWidget* parent)
    : QAbstractButton(parent), onChoose_(std::move(onChoose)) {
    setFont(systemFont(fontSize));
    // Its ideal width at most; a long device name gives way and is elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Takes focus from the keyboard only, so a click does not move focus here.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &OutputDeviceMenu::openMenu);
}

void OutputDeviceMenu::sync(const QString& label, std::vector<OutputMenuItem> items) {
    items_ = std::move(items);
    // Items are stored before this check, so a new list under the same label still takes effect at
    // the next open; only a changed label needs new geometry and a repaint.
    if (label == label_) return;
    label_ = label;
    updateGeometry();
    update();
}

QSize OutputDeviceMenu::sizeHint() const {
    // The label at its ideal width: whole wherever the card has room.
    return {padding + textWidth(this, label_) + gap + static_cast<int>(chevronSize) + padding, buttonHeight};
}

QSize OutputDeviceMenu::minimumSizeHint() const {
    // Room for a dozen characters of the label.
    const int least = padding + 12 * fontMetrics().averageCharWidth() + gap + static_cast<int>(chevronSize) + padding;
    return {std::min(sizeHint().width(), least), buttonHeight};
}

QRect OutputDeviceMenu::labelField() const {
    // The width left after both paddings, the gap and the chevron; it goes negative when the
    // button is narrower than 31 pixels.
    return {padding, 0, width() - 2 * padding - gap - static_cast<int>(chevronSize), height()};
}

void OutputDeviceMenu::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(r, 6, 6);
    // Hover or press raises the fill's alpha: from 30 to 52 on dark, from 12 to 26 on light.
    const bool active = isDown() || underMouse();
    painter.fillPath(shape, dark ? QColor(255, 255, 255, active ? 52 : 30) : QColor(0, 0, 0, active ? 26 : 12));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 28), 1));
    painter.drawPath(shape);
    paintFocusMark(painter, this, 6);
    const QColor text = isEnabled() ? primaryColor(scheme) : tertiaryColor(scheme);
    painter.setPen(text);
    const QRect field = labelField();
    painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, fittedText(this, label_, field.width()));
    // A 9-pixel square, right-aligned inside the padding and centred vertically.
    const QRectF chevron(width() - padding - chevronSize, (height() - chevronSize) / 2, chevronSize, chevronSize);
    SymbolRegistry::paint(painter, chevron, "chevron.down", secondaryColor(scheme));
}

QMenu* OutputDeviceMenu::buildMenu() {
    // A child that takes this view's colour scheme (popups do not by themselves).
    auto* menu = new QMenu(this);
    // WA_WindowPropagation and the copied palette make the popup follow this view's colours.
    menu->setAttribute(Qt::WA_WindowPropagation);
    menu->setPalette(palette());
    menu->setFont(systemFont(13));
    const QColor checkColor = palette().color(QPalette::WindowText);
    const QIcon check(SymbolRegistry::pixmap("checkmark", checkColor, QSizeF(14, 14), devicePixelRatioF()));
    // Guarded so that an action fired after this view is destroyed calls nothing.
    QPointer<OutputDeviceMenu> self(this);
    for (const OutputMenuItem& item : items_) {
        if (item.kind == OutputMenuItem::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(literalTitle(item.title));
        if (item.checked) action->setIcon(check);
        // The item is captured by value, so a sync that replaces items_ while the menu is open
        // does not change what an action passes on.
        connect(action, &QAction::triggered, this, [self, item] {
            if (self && self->onChoose_) self->onChoose_(item);
        });
    }
    return menu;
}

void OutputDeviceMenu::openMenu() {
    // Held through a QPointer because the menu is this view's child and goes with it if the view
    // is destroyed during exec.
    const QPointer<QMenu> menu(buildMenu());
    {
        // Timers of the default mode wait while the menu is tracked.
        const RunLoopModeScope tracking(RunLoop::main(), RunLoopMode::tracking);
        // Opens just below the button's bottom-left corner and blocks until the menu closes; the
        // mode scope ends right after.
        menu->exec(mapToGlobal(QPoint(0, height())));
    }
    delete menu.data();  // none when this view went away meanwhile, taking its menu
}

}  // namespace tembrel
