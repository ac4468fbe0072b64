#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tembrel {

// A shortcut's recorder button: its label in 12-point medium rounded type, at
// least 90 points wide, in a rounded outline drawn in the accent colour
// while it records, else faintly in the secondary colour.
class RecorderButton : public QAbstractButton {
    Q_OBJECT
public:
    RecorderButton(const QColor& accent, QWidget* parent = nullptr);

    bool isRecording() const { return recording_; }
    void setRecording(bool recording);
    QColor outlineColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
    bool recording_ = false;
};

}  // namespace tembrel
