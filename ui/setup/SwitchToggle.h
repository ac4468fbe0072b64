#pragma once

#include <QAbstractButton>

namespace tembrel {

// A switch-style toggle without a label: a pill filled with the tint when on.
// toggled() fires for clicks and for setChecked alike; clicked() only for
// the user's.
class SwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchToggle(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {32, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tembrel
