/*
 * A custom segmented control whose titles split the width equally. A segment is selected, and
 * selected is emitted, only when a left-button press and release land on that same segment.
 * Segments with a non-null image draw it as a tinted template instead of their title.
 * setCurrentIndex only moves the drawn selection and emits nothing.
 */
#include "ui/setup/SegmentedPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/common/TextFit.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

SegmentedPicker::SegmentedPicker(const std::vector<QString>& titles, QWidget* parent)
    : QWidget(parent), titles_(titles) {
    setFont(systemFont(12));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
}

void SegmentedPicker::setCurrentIndex(int index) {
    // No repaint when the index is unchanged. No signal is emitted here, so indexes set by the
    // program never reach the selected handlers.
    if (index == current_) return;
    current_ = index;
    update();
}

void SegmentedPicker::setSegmentImages(std::vector<QIcon> images, int imageSize) {
    images_ = std::move(images);
    imageSize_ = imageSize;
    // updateGeometry is needed because the image size feeds into sizeHint.
    updateGeometry();
    update();
}

bool SegmentedPicker::hasImage(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < images_.size() &&
           !images_[static_cast<std::size_t>(index)].isNull();
}

QSize SegmentedPicker::sizeHint() const {
    int widest = imageSize_;
    for (const QString& t : titles_) widest = std::max(widest, textWidth(this, t));
    // Every segment is as wide as the widest title or the image size, plus 24. For example, two
    // titles of 40 and 52 with a smaller image size give 2 × 76 = 152 by 24.
    return {count() * (widest + 24), 24};
}

QSize SegmentedPicker::minimumSizeHint() const { return sizeHint(); }

QRect SegmentedPicker::segmentRect(int index) const {
    if (count() == 0) return {};
    // Integer division; the last segment takes the remainder. For example, a width of 100 over
    // three segments gives 33, 33 and 34.
    const int w = width() / count();
    const int x = index * w;
    return {x, 0, index == count() - 1 ? width() - x : w, height()};
}

int SegmentedPicker::segmentAt(const QPoint& pos) const {
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(pos)) return i;
    // −1 when the point lies outside every segment.
    return -1;
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = segmentAt(event->position().toPoint());
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    const int at = segmentAt(event->position().toPoint());
    const int pressed = pressed_;
    pressed_ = -1;
    // pressed_ is cleared before the checks, so every release ends the press. Selection needs a
    // left release over the same segment that was pressed.
    if (event->button() != Qt::LeftButton || at < 0 || at != pressed) return;
    setCurrentIndex(at);
    Q_EMIT selected(at);
}

void SegmentedPicker::paintTemplate(QPainter& painter, const QIcon& image, const QRect& segment,
                                    const QColor& color) const {
    // The image's shape filled with the colour, so it reads in either scheme.
    const qreal ratio = devicePixelRatioF();
    // The pixmap is taken at the device pixel ratio so the image stays sharp on high-density
    // screens.
    QPixmap shape = image.pixmap(QSize(imageSize_, imageSize_), ratio);
    QPixmap tinted(shape.size());
    tinted.setDevicePixelRatio(shape.devicePixelRatio());
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawPixmap(0, 0, shape);
        // SourceIn keeps only the pixels where the shape has alpha and replaces their colour with
        // the fill.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    const QSizeF logical = QSizeF(tinted.size()) / tinted.devicePixelRatio();
    // QRect::center rounds down by half a pixel, so adding 0.5 puts the image on the segment's
    // true centre.
    const QPointF at(segment.center().x() + 0.5 - logical.width() / 2, segment.center().y() + 0.5 - logical.height() / 2);
    painter.drawPixmap(at, tinted);
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 18));
    painter.drawRoundedRect(track, 6, 6);
    painter.setFont(font());
    for (int i = 0; i < count(); ++i) {
        const QRectF seg = QRectF(segmentRect(i)).adjusted(2, 2, -2, -2);
        // The selected segment gets a faint shadow half a point lower, with the raised fill drawn
        // over it.
        if (i == current_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, dark ? 60 : 20));
            painter.drawRoundedRect(seg.translated(0, 0.5), 5, 5);
            painter.setBrush(dark ? QColor::fromRgbF(0.36f, 0.36f, 0.39f) : QColor(Qt::white));
            painter.drawRoundedRect(seg, 5, 5);
        } else if (i > 0 && i - 1 != current_) {
            painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 36), 1));
            const qreal x = segmentRect(i).left();
            painter.drawLine(QPointF(x, track.top() + 6), QPointF(x, track.bottom() - 6));
        }
        // A segment's image replaces its title.
        if (hasImage(i)) {
            paintTemplate(painter, images_[static_cast<std::size_t>(i)], segmentRect(i), primaryColor(scheme));
            continue;
        }
        painter.setPen(primaryColor(scheme));
        painter.drawText(segmentRect(i), Qt::AlignCenter, titles_[static_cast<std::size_t>(i)]);
    }
}

}  // namespace tembrel
