#pragma once

#include <QAbstractButton>
#include <optional>

#include "platform/core/Cancellable.h"
#include "ui/header/model/DisplayModeBinding.h"
#include "ui/header/model/DisplayModeToggleModel.h"

namespace tembrel {

// The header's capsule button that switches between window and tray mode. It
// shows the text and symbol of the mode it switches to, or only the symbol
// when the header offers it too little width (setOfferedWidth). Its label
// follows the bound display mode; a press writes the binding once.
class DisplayModeToggleButton : public QAbstractButton {
    Q_OBJECT
public:
    DisplayModeToggleButton(DisplayModeBinding displayMode, double iconSize, QWidget* parent = nullptr);
    ~DisplayModeToggleButton() override;

    const DisplayModeToggleModel::Label& label() const { return label_; }
    DisplayModeToggleModel::Form form() const { return form_; }
    // The width the header can give the toggle; it picks its form from it.
    void setOfferedWidth(int width);
    // The width of each form, including the capsule's padding.
    int wideWidth() const;
    int symbolOnlyWidth() const;

    QSize sizeHint() const override;
    // The symbol alone: the header may squeeze the toggle down to it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void chooseForm();
    int textWidth() const;

    DisplayModeBinding displayMode_;
    double iconSize_;
    DisplayModeToggleModel::Label label_;
    DisplayModeToggleModel::Form form_ = DisplayModeToggleModel::Form::wide;
    std::optional<int> offeredWidth_;  // none until the header offers one
    Cancellable subscription_;
};

}  // namespace tembrel
