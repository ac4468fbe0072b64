#pragma once

#include <QAbstractButton>
#include <functional>
#include <vector>

#include "ui/output/model/OutputVolumeModel.h"

class QMenu;

namespace tembrel {

// The target device pull-down: its label names the selection, its items are
// the card's menu items. Choosing an item calls onChoose with it.
class OutputDeviceMenu : public QAbstractButton {
    Q_OBJECT
public:
    explicit OutputDeviceMenu(std::function<void(const OutputMenuItem&)> onChoose, QWidget* parent = nullptr);

    void sync(const QString& label, std::vector<OutputMenuItem> items);
    QString label() const { return label_; }
    const std::vector<OutputMenuItem>& items() const { return items_; }
    // The menu as it stands now, a child of this view; the caller deletes it.
    QMenu* buildMenu();

    QSize sizeHint() const override;
    // A long label is elided below its ideal width.
    QSize minimumSizeHint() const override;
    // Where the label is drawn, left of the chevron.
    QRect labelField() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    std::function<void(const OutputMenuItem&)> onChoose_;
    QString label_;
    std::vector<OutputMenuItem> items_;
};

}  // namespace tembrel
