/*
 * Paints the HUD's content: a rounded frosted background, an icon or symbol at the left, and to
 * its right either a message of up to two lines or a title, a value text and a level bar. setView
 * stores the view and schedules a repaint, and paintEvent lays out the icon frame and the text
 * area from the padding constants. Colours follow the widget's palette, and the bar takes the
 * accent when the artwork supplies one.
 */
#include "app/hud/VolumeHUDContent.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace tembrel {

namespace {

constexpr qreal horizontalPadding = 16;
constexpr qreal spacing = 12;
constexpr qreal iconSide = 28;
constexpr qreal symbolSize = 20;
constexpr qreal cornerRadius = 14;
constexpr qreal barHeight = 5;
constexpr qreal barSpacing = 6;

// Only the pixel size and the weight are set, so the family is the default font's; the size is
// truncated to whole pixels.
QFont systemFont(qreal pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont titleFont() { return systemFont(13, QFont::DemiBold); }
QFont valueFont() { return systemFont(12, QFont::Normal); }

// A name that starts with a slash is loaded as an image file, and any other name is looked up in
// the icon theme; a missing icon gives a null pixmap, which paintIcon treats as no icon.
QPixmap themeIcon(const AppIcon& icon, QSize size) {
    const QString name = QString::fromStdString(icon.name);
    const QIcon qicon = name.startsWith(u'/') ? QIcon(name) : QIcon::fromTheme(name);
    return qicon.isNull() ? QPixmap() : qicon.pixmap(size);
}

}  // namespace

VolumeHUDContent::VolumeHUDContent(VolumeHUDArtwork artwork, QWidget* parent)
    : QWidget(parent), artwork_(std::move(artwork)) {
    setFixedSize(width, height);
    setAttribute(Qt::WA_TranslucentBackground);
}

void VolumeHUDContent::setView(const VolumeHUDView& view) {
    view_ = view;
    update();
}

// A palette window colour with a lightness below 128 counts as dark.
bool VolumeHUDContent::isDark() const { return palette().color(QPalette::Window).lightness() < 128; }

QColor VolumeHUDContent::primary() const { return palette().color(QPalette::WindowText); }

void VolumeHUDContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBackground(painter);

    // The icon square is centred vertically: with a height of 64, its top is (64 - 28) / 2 = 18.
    const QRectF iconFrame(horizontalPadding, (height - iconSide) / 2, iconSide, iconSide);
    paintIcon(painter, iconFrame);
    const qreal left = iconFrame.right() + spacing;
    // The text area runs from 12 past the icon to the right padding: its left edge is 16 + 28 + 12
    // = 56.
    const QRectF area(left, 0, width - horizontalPadding - left, height);
    if (view_.isMessage())
        paintMessage(painter, area);
    else
        paintLevel(painter, area);
}

void VolumeHUDContent::paintBackground(QPainter& painter) const {
    // A frosted panel that reads on light and dark desktops alike.
    const QRectF rect = QRectF(this->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = isDark() ? QColor(38, 38, 40, 235) : QColor(246, 246, 248, 235);
    const QColor edge = isDark() ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 38);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
}

void VolumeHUDContent::paintIcon(QPainter& painter, const QRectF& frame) const {
    // An application icon wins when one is given and yields a non-null pixmap; otherwise the
    // view's symbol is painted, provided the artwork can paint symbols.
    if (view_.icon) {
        const QSize size = frame.size().toSize();
        QPixmap pixmap = artwork_.iconPixmap ? artwork_.iconPixmap(*view_.icon, size) : themeIcon(*view_.icon, size);
        if (!pixmap.isNull()) {
            painter.drawPixmap(frame, pixmap, QRectF(pixmap.rect()));  // stretched to the frame
            return;
        }
    }
    if (!artwork_.paintSymbol) return;
    // The symbol is a fixed 20-pixel square centred in the 28-pixel icon frame, 4 in from each
    // side.
    const QRectF glyph(frame.center().x() - symbolSize / 2, frame.center().y() - symbolSize / 2, symbolSize,
                       symbolSize);
    artwork_.paintSymbol(painter, glyph, view_.symbolName(), primary());
}

QStringList VolumeHUDContent::messageLines() const {
    // Matches the text-area width of paintEvent: width - 16 - 56, which is 168 for a width of 240.
    const qreal available = width - horizontalPadding - (horizontalPadding + iconSide + spacing);
    const QString text = QString::fromStdString(view_.title);
    QTextLayout layout(text, titleFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(available);
        // One line is added per pass. On the second pass, the rest of the text from that line's
        // start is collapsed and elided to fit, so a message never takes more than two lines.
        if (lines.size() == 1) {
            // The second line holds the rest, elided.
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetricsF(titleFont()).elidedText(rest, Qt::ElideRight, available);
            break;
        }
        // Trimming drops the spaces left at the wrap point.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void VolumeHUDContent::paintMessage(QPainter& painter, const QRectF& area) const {
    const QStringList lines = messageLines();
    const QFontMetricsF metrics(titleFont());
    const qreal lineHeight = metrics.height();
    qreal y = area.center().y() - lineHeight * static_cast<qreal>(lines.size()) / 2;
    painter.setFont(titleFont());
    painter.setPen(primary());
    for (const QString& line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void VolumeHUDContent::paintLevel(QPainter& painter, const QRectF& area) const {
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF valueMetrics(valueFont());
    const qreal rowHeight = std::max(titleMetrics.height(), valueMetrics.height());
    // The text row, the spacing and the bar are centred as one block: with a 16-high row, the
    // block is 16 + 6 + 5 = 27 high and starts 13.5 above the centre.
    const qreal top = area.center().y() - (rowHeight + barSpacing + barHeight) / 2;

    const QString value = QString::fromStdString(view_.valueText());
    const qreal valueWidth = valueMetrics.horizontalAdvance(value);
    QColor secondary = primary();
    secondary.setAlphaF(0.55f);
    painter.setFont(valueFont());
    painter.setPen(secondary);
    painter.drawText(QRectF(area.right() - valueWidth, top, valueWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                     value);

    // The title gets the width the value leaves, less an 8-pixel gap; a negative width is elided
    // as zero.
    const qreal titleWidth = area.width() - valueWidth - 8;
    const QString title =
        titleMetrics.elidedText(QString::fromStdString(view_.title), Qt::ElideRight, std::max<qreal>(titleWidth, 0));
    painter.setFont(titleFont());
    painter.setPen(primary());
    painter.drawText(QRectF(area.left(), top, titleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, title);

    const QRectF track(area.left(), top + rowHeight + barSpacing, area.width(), barHeight);
    QColor trackColor = primary();
    trackColor.setAlphaF(0.15f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, barHeight / 2, barHeight / 2);
    // The view's bar fraction scales the track: 0.5 on a 168-wide track fills 84, and nothing is
    // drawn when the result is zero or less.
    const qreal filled = track.width() * static_cast<qreal>(view_.barFraction());
    if (filled > 0) {
        // Uses the theme accent when the artwork supplies one, and the palette's highlight
        // otherwise.
        painter.setBrush(artwork_.themeColor ? artwork_.themeColor() : palette().color(QPalette::Highlight));
        painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, barHeight), barHeight / 2, barHeight / 2);
    }
}

}  // namespace tembrel
