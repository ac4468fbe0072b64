/*
 * Builds the privacy notice from the PrivacyNoticeStyle chosen by the compact flag. At the top is
 * a painted heading made of a symbol and the privacyHeading text. Below it is one bulleted,
 * wrapping row for each point that shownPrivacyPoints keeps. The heading colour is the accent or
 * the scheme's secondary colour, and syncHeading recomputes it at construction, on setAccentColor
 * and on each palette change.
 */
#include "ui/setup/PrivacyNoticeView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/common/StyledText.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/TextFit.h"
#include "ui/setup/WrappingText.h"
#include "ui/setup/model/PrivacyNoticeModel.h"

namespace tembrel {

// The shield symbol and "Your privacy", in one colour.
class PrivacyHeading : public QWidget {
public:
    PrivacyHeading(const QFont& font, QWidget* parent) : QWidget(parent) {
        setFont(font);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setColor(const QColor& c) {
        color_ = c;
        update();
    }
    const QColor& color() const { return color_; }
    QSize sizeHint() const override {
        // The width is the glyph, a 5-point gap and the text; the height is one font line. For
        // example, an ascent of 12 and text 90 wide give 107.
        return {glyph() + 5 + textWidth(this, QString::fromUtf8(privacyHeading)), fontMetrics().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int g = glyph();
        // The symbol sits in a square whose side is the font's ascent, centred vertically.
        SymbolRegistry::paint(painter, QRectF(0, (height() - g) / 2.0, g, g), privacyHeadingSymbol, color_);
        painter.setPen(color_);
        // The text starts after the glyph and the gap, the same offset that sizeHint counts.
        painter.drawText(rect().adjusted(g + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(privacyHeading));
    }

private:
    int glyph() const { return fontMetrics().ascent(); }
    QColor color_;
};

PrivacyNoticeView::PrivacyNoticeView(const QColor& accentColor, bool compact, const std::vector<std::string>& points,
                                     QWidget* parent)
    : SetupCard(privacyNoticeStyle(compact).padding, parent), accent_(accentColor), compact_(compact) {
    const PrivacyNoticeStyle style = privacyNoticeStyle(compact);
    setFilled(style.cardBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.spacing);
    heading_ = new PrivacyHeading(systemFont(style.headingSize, style.headingBold ? QFont::Bold : QFont::DemiBold), this);
    column->addWidget(heading_);
    const QFont pointFont = systemFont(style.pointSize);
    for (const std::string& point : shownPrivacyPoints(points, compact)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* bullet = new WrappingText(QStringLiteral("•"), pointFont, WrappingText::Style::secondary, this);
        // The bullet does not wrap and is fixed at its own size, so the point's text takes all
        // remaining width and its wrapped lines stay right of the bullet. AlignTop keeps the
        // bullet on the first line.
        bullet->setWordWrap(false);
        bullet->setFixedSize(bullet->sizeHint());
        auto* text = new WrappingText(QString::fromStdString(point), pointFont, WrappingText::Style::secondary, this);
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        column->addLayout(row);
        // Only the text widgets are recorded, so shownPoints returns the point texts without
        // bullets.
        rows_.push_back(text);
    }
    // Room to spare goes below the points, never between them.
    column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    syncHeading();
}

QColor PrivacyNoticeView::headingColor() const { return heading_->color(); }

std::vector<std::string> PrivacyNoticeView::shownPoints() const {
    std::vector<std::string> texts;
    for (const WrappingText* row : rows_) texts.push_back(row->text().toStdString());
    return texts;
}

void PrivacyNoticeView::setAccentColor(const QColor& accent) {
    accent_ = accent;
    syncHeading();
}

void PrivacyNoticeView::changeEvent(QEvent* event) {
    SetupCard::changeEvent(event);
    // A palette change can switch the colour scheme, so the secondary colour is read again.
    if (event->type() == QEvent::PaletteChange) syncHeading();
}

void PrivacyNoticeView::syncHeading() {
    heading_->setColor(privacyNoticeStyle(compact_).headingInAccent ? accent_ : secondaryColor(colorSchemeOf(this)));
}

}  // namespace tembrel
