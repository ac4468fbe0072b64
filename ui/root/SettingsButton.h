#pragma once

#include <QAbstractButton>
#include <QPointer>

#include "ui/root/RootViewInputs.h"

namespace tembrel {

// The header's gear: a bordered circle that opens the settings panel in a
// popover below it. A press opens (never toggles); the popover closing, by a
// click elsewhere for instance, clears showingSettings.
class SettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    SettingsButton(double glyphSize, int frame, SettingsPanelMaker makePanel, SettingsPanelInputs inputs,
                   QWidget* parent = nullptr);

    bool showingSettings() const { return showingSettings_; }
    // The popover while it is shown.
    QWidget* popover() const { return popover_; }
    void openSettings();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShowingSettings(bool showing);

    double glyphSize_;
    int frame_;
    SettingsPanelMaker makePanel_;
    SettingsPanelInputs inputs_;
    bool showingSettings_ = false;
    QPointer<QWidget> popover_;
};

}  // namespace tembrel
