#pragma once

#include <QIcon>
#include <QWidget>
#include <vector>

namespace tembrel {

// A segmented picker without a label: one segment per title, the selected one
// raised. selected() fires only when the user picks a segment, never for
// setCurrentIndex, so a store shown in the picker is not written back.
class SegmentedPicker : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(const std::vector<QString>& titles, QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    int count() const { return static_cast<int>(titles_.size()); }
    QString title(int index) const { return titles_.at(static_cast<std::size_t>(index)); }
    // Image segments: each non-null image is drawn at imageSize in the primary
    // colour (as a template) instead of the segment's title.
    void setSegmentImages(std::vector<QIcon> images, int imageSize);
    bool hasImage(int index) const;
    // The segment's rectangle, for clicks in tests.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void selected(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int segmentAt(const QPoint& pos) const;
    void paintTemplate(QPainter& painter, const QIcon& image, const QRect& segment, const QColor& color) const;

    std::vector<QString> titles_;
    std::vector<QIcon> images_;
    int imageSize_ = 0;
    int current_ = -1;
    int pressed_ = -1;
};

}  // namespace tembrel
