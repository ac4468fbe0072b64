/*
 * Shows one permission as a card: a coloured dot, a bold title and the status on one row, a
 * description below, and a Request Access button. The constructor builds the widgets once and ends
 * by calling sync. Each later status change only needs sync with a new PermissionCardModel, which
 * refills every widget from it.
 */
#include "ui/setup/PermissionCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/common/AdaptiveButton.h"
#include "ui/common/StyledText.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

QColor permissionDotColor(PermissionDot dot) {
    // Only PermissionDot::green gets green; every other value gets orange.
    return dot == PermissionDot::green ? QColor::fromRgb(52, 199, 89) : QColor::fromRgb(255, 149, 0);
}

// An 8 × 8 antialiased filled circle in the colour last set; setColor schedules a repaint.
class PermissionDotView : public QWidget {
public:
    explicit PermissionDotView(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }
    void setColor(const QColor& c) {
        color_ = c;
        update();
    }
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor color_;
};

PermissionCard::PermissionCard(const PermissionCardModel& model, std::function<void()> onRequest, QWidget* parent)
    : SetupCard(12, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    dot_ = new PermissionDotView(this);
    title_ = new StyledText({}, systemFont(15, QFont::Bold), StyledText::Style::primary, this);
    // A long status wraps at the trailing edge; the title is never cut.
    status_ = new WrappingText({}, systemFont(11), WrappingText::Style::secondary, this);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    statusRow->addWidget(dot_, 0, Qt::AlignVCenter);
    statusRow->addWidget(title_, 0, Qt::AlignVCenter);
    // The status gets stretch 1, so it takes whatever width the dot and title leave.
    statusRow->addWidget(status_, 1);
    column->addLayout(statusRow);

    description_ = new WrappingText({}, systemFont(11), WrappingText::Style::secondary, this);
    column->addWidget(description_);

    auto* buttons = new QHBoxLayout;
    request_ = new AdaptiveButton(QStringLiteral("Request Access"), false, ControlSize::regular, this);
    request_->setFont(systemFont(12));
    // onRequest is moved into the lambda; an empty function makes the button do nothing.
    QObject::connect(request_, &QPushButton::clicked, this, [onRequest = std::move(onRequest)] {
        if (onRequest) onRequest();
    });
    buttons->addWidget(request_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // sync runs last because it writes into every widget created above.
    sync(model);
}

void PermissionCard::sync(const PermissionCardModel& model) {
    model_ = model;
    dot_->setColor(permissionDotColor(model.dot));
    title_->setText(QString::fromStdString(model.title));
    // The title's minimum width is pinned to its size hint, so a narrow row squeezes and wraps the
    // status rather than cutting the title. It is recomputed on each sync because the title text
    // can change.
    title_->setMinimumWidth(title_->sizeHint().width());
    status_->setText(QString::fromStdString(model.statusText));
    description_->setText(QString::fromStdString(model.description));
    // The button is hidden whenever the model offers no request.
    request_->setVisible(model.offersRequest);
}

QColor PermissionCard::dotColor() const { return dot_->color(); }

}  // namespace tembrel
