#pragma once

#include <QPushButton>

namespace tembrel {

enum class ControlSize { small, regular, large };

// The mixer's button style: bordered, or bordered and filled with the tint
// colour when prominent. Colours come from the view tree's palette.
class AdaptiveButton : public QPushButton {
    Q_OBJECT
public:
    AdaptiveButton(const QString& title, bool prominent, ControlSize size = ControlSize::regular,
                   QWidget* parent = nullptr);

    bool isProminent() const { return prominent_; }
    ControlSize controlSize() const { return size_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height() const;
    bool prominent_;
    ControlSize size_;
};

}  // namespace tembrel
