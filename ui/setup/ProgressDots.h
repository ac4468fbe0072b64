#pragma once

#include <QColor>
#include <QWidget>
#include <vector>

namespace tembrel {

// A row of 6-point dots, 6 points apart: the current one in the accent
// colour, the others in the secondary colour at a quarter opacity.
class ProgressDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int dotSize = 6;
    static constexpr int spacing = 6;

    ProgressDots(int total, int current, const QColor& accentColor, QWidget* parent = nullptr);

    void setCurrent(int current);
    void setAccentColor(const QColor& accent);
    int current() const { return current_; }
    const QColor& accentColor() const { return accent_; }
    std::vector<bool> filled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int total_;
    int current_;
    QColor accent_;
};

}  // namespace tembrel
