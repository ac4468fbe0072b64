#pragma once

#include <QComboBox>

namespace tembrel {

// The output picker of an open row: as wide as the row gives it, its choice
// elided when a device name is longer than that (the list that pops up shows
// every name whole). The wheel is its own only while it has the focus.
class OutputPicker : public QComboBox {
    Q_OBJECT
public:
    explicit OutputPicker(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tembrel
