/*
 * Implements the small widgets the settings column is made of: a hairline divider, a heading
 * factory, a title-and-switch row, a permission row with a private status dot, and a theme swatch
 * button. Each paints with QPainter, taking colours from the scheme of its own view tree at paint
 * time, so a scheme change shows on the next repaint. The rows use zero margins so their parent's
 * layout sets all spacing. The only state kept is the swatch's current flag and the dot's colour,
 * and both setters call update() to repaint.
 */
#include "ui/settings/SettingsPieces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/appearance/AppImages.h"
#include "ui/common/FocusMark.h"
#include "ui/common/SharedAppImage.h"
#include "ui/common/StyledText.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

// A fixed height of 1 makes it a hairline whatever the layout offers; its width still follows the
// layout.
SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void SettingsDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), primaryColor(colorSchemeOf(this), 0.12));
}

StyledText* makeSettingsHeading(const QString& text, QWidget* parent) {
    return new StyledText(text, systemFont(11), StyledText::Style::secondary, parent);
}

SettingsToggleRow::SettingsToggleRow(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    // No margins, so the row's edges are exactly its parent layout's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new WrappingText(title, systemFont(12), WrappingText::Style::primary, this);
    texts->addWidget(title_);
    texts->addWidget(new WrappingText(caption, systemFont(10), WrappingText::Style::secondary, this));
    // Stretch 1 gives the text column all spare width, keeping the switch at its own size at the
    // trailing edge.
    layout->addLayout(texts, 1);
    toggle_ = new SwitchToggle(this);
    // Vertically centred, so the switch stays level with the texts as the caption wraps to more
    // lines.
    layout->addWidget(toggle_, 0, Qt::AlignVCenter);
}

QString SettingsToggleRow::title() const { return title_->text(); }

// A 7 by 7 filled circle with no outline, in whatever colour was last set; it starts with a
// default QColor.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        // Filling the whole rect draws the circle edge to edge within the 7 by 7 box.
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

SettingsPermissionRowView::SettingsPermissionRowView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    dot_ = new StatusDot(this);
    // Both texts start empty until sync() fills them.
    title_ = new StyledText({}, systemFont(12), StyledText::Style::primary, this);
    status_ = new StyledText({}, systemFont(11), StyledText::Style::secondary, this);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(dot_, 0, Qt::AlignVCenter);
    layout->addWidget(title_);
    // The stretch pushes the status text to the trailing edge.
    layout->addStretch(1);
    layout->addWidget(status_);
}

void SettingsPermissionRowView::sync(const QString& title, const QString& status, PermissionDot dot) {
    title_->setText(title);
    status_->setText(status);
    // The system's green and orange.
    dot_->setColor(dot == PermissionDot::green ? QColor(52, 199, 89) : QColor(255, 149, 0));
}

QString SettingsPermissionRowView::statusText() const { return status_->text(); }
QColor SettingsPermissionRowView::dotColor() const { return dot_->color(); }

ThemeSwatch::ThemeSwatch(AppIconTheme theme, QWidget* parent) : QAbstractButton(parent), theme_(theme) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QString::fromStdString(capitalizedThemeName(theme)));
    // Tab focus only: the keyboard can reach the swatch, but a click does not move focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void ThemeSwatch::setCurrent(bool current) {
    // An unchanged flag returns early and skips the repaint.
    if (current == current_) return;
    current_ = current;
    update();
}

void ThemeSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame is 34 + 2 × 8 = 50 points square from the origin, the same as sizeHint.
    const QRectF frame(0, 0, imageSize + 2 * inset, imageSize + 2 * inset);
    if (current_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(primaryColor(colorSchemeOf(this), 0.08));
        painter.drawEllipse(frame);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accentQColor(theme_), 2));
        // Shrinking by 1 keeps the 2-point pen, whose stroke is centred on the path, inside the
        // 50-point frame.
        painter.drawEllipse(frame.adjusted(1, 1, -1, -1));
    }
    const QIcon& image = sharedAppImage(overlayImageName(theme_));
    // With a null icon, only the ring (if current) and the focus mark are painted.
    if (!image.isNull()) {
        const QRect inner(inset, inset, imageSize, imageSize);
        if (isDown()) painter.setOpacity(0.7);
        image.paint(&painter, inner, Qt::AlignCenter);
    }
    // Opacity goes back to 1 so the focus mark is drawn at full strength even while the button is
    // pressed.
    painter.setOpacity(1);
    // A radius of half the width, 25 for a 50-point frame, makes the focus mark a circle.
    paintFocusMark(painter, this, frame, frame.width() / 2);
}

}  // namespace tembrel
