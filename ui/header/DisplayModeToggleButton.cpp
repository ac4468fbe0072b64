/*
 * Draws a capsule button whose label follows the bound display mode, and writes the toggled mode
 * to the binding on each click. The header offers a width through setOfferedWidth(). chooseForm()
 * compares that width with the wide width (padding, text, spacing and symbol) and switches between
 * the wide and symbol-only forms. It refreshes the geometry and repaints only when the form
 * changes. A change of mode runs chooseForm() again, because the new text has its own width.
 */
#include "ui/header/DisplayModeToggleButton.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/common/FocusMark.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
// The bordered capsule around the content.
constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;
}  // namespace

DisplayModeToggleButton::DisplayModeToggleButton(DisplayModeBinding displayMode, double iconSize, QWidget* parent)
    : QAbstractButton(parent), displayMode_(std::move(displayMode)), iconSize_(iconSize) {
    // textWidth() measures with this font, so the wide width depends on it.
    setFont(systemFont(DisplayModeToggleModel::textSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &DisplayModeToggleButton::toggle);
    // Without a published value the label shows window mode, and clicks do nothing.
    if (displayMode_.value) {
        // Publishes the current mode at once.
        subscription_ = displayMode_.value->sink([this](AppDisplayMode mode) {
            label_ = DisplayModeToggleModel::label(mode);
            setToolTip(QString::fromStdString(label_.help));
            // The other mode's text may not fit where this one did.
            chooseForm();
            updateGeometry();
            update();
        });
    } else {
        label_ = DisplayModeToggleModel::label(AppDisplayMode::window);
    }
}

// Cancelled first, so the sink, which captures this, is not called on a button being destroyed.
DisplayModeToggleButton::~DisplayModeToggleButton() { subscription_.cancel(); }

void DisplayModeToggleButton::toggle() {
    // A click is ignored unless the binding has both a value and a setter.
    if (!displayMode_.value || !displayMode_.set) return;
    displayMode_.set(DisplayModeToggleModel::toggled(displayMode_.value->value()));
}

int DisplayModeToggleButton::textWidth() const {
    return tembrel::textWidth(this, QString::fromStdString(label_.text));
}

int DisplayModeToggleButton::symbolOnlyWidth() const {
    return 2 * horizontalPadding + static_cast<int>(std::ceil(DisplayModeToggleModel::symbolSize(iconSize_)));
}

int DisplayModeToggleButton::wideWidth() const {
    return symbolOnlyWidth() + textWidth() + static_cast<int>(DisplayModeToggleModel::textSymbolSpacing);
}

void DisplayModeToggleButton::setOfferedWidth(int width) {
    offeredWidth_ = width;
    chooseForm();
}

void DisplayModeToggleButton::chooseForm() {
    // No form is chosen before the header's first offer, so the button stays wide until then.
    if (!offeredWidth_) return;
    const auto form = DisplayModeToggleModel::form(*offeredWidth_, wideWidth());
    if (form == form_) return;
    form_ = form;
    updateGeometry();
    update();
}

QSize DisplayModeToggleButton::sizeHint() const {
    // The wide hint keeps the minimum height, so both forms are the same height.
    return form_ == DisplayModeToggleModel::Form::wide ? QSize(wideWidth(), minimumSizeHint().height())
                                                       : minimumSizeHint();
}

QSize DisplayModeToggleButton::minimumSizeHint() const {
    // With a content height of 16 the height is 22; the width is never below the height, so the
    // symbol-only form is at least a circle.
    const int h = static_cast<int>(DisplayModeToggleModel::contentHeight(iconSize_)) + 2 * verticalPadding;
    return {std::max(symbolOnlyWidth(), h), h};
}

void DisplayModeToggleButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels; a radius of half the
    // height makes the ends round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // White on a dark scheme and black on a light one, with more alpha while the button is held
    // down.
    painter.fillPath(capsule, dark ? QColor(255, 255, 255, isDown() ? 60 : 38) : QColor(0, 0, 0, isDown() ? 34 : 16));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 28), 1));
    painter.drawPath(capsule);
    paintFocusMark(painter, this, height() / 2.0);

    // The hovered button draws in the primary colour, otherwise in the secondary one.
    const QColor color = underMouse() ? primaryColor(scheme) : secondaryColor(scheme);
    const double symbol = DisplayModeToggleModel::symbolSize(iconSize_);
    const double symbolY = (height() - symbol) / 2;
    if (form_ == DisplayModeToggleModel::Form::wide) {
        // The text first, then the symbol.
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRectF(horizontalPadding, 0, textWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(label_.text));
        // The symbol starts after the padding, the text and the spacing, in the same sum that
        // wideWidth() uses.
        const double x = horizontalPadding + textWidth() + DisplayModeToggleModel::textSymbolSpacing;
        SymbolRegistry::paint(painter, QRectF(x, symbolY, symbol, symbol), label_.symbol, color);
    } else {
        // The symbol-only form centres the symbol horizontally; both forms centre it vertically.
        SymbolRegistry::paint(painter, QRectF((width() - symbol) / 2, symbolY, symbol, symbol), label_.symbol, color);
    }
}

}  // namespace tembrel
