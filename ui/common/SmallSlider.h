#pragma once

#include <QSlider>

namespace tembrel {

// The platform's horizontal slider at the small control size (the sound
// controls, the call-ducking level): it takes the wheel only while the
// keyboard has put the focus on it, and then wears the focus mark.
class SmallSlider : public QSlider {
    Q_OBJECT
public:
    explicit SmallSlider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tembrel
