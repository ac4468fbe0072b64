#pragma once

#include <QWidget>

#include "ui/root/RootViewInputs.h"

namespace tembrel {

class ArtworkView;
class DisplayModeToggleButton;
class SettingsButton;
class StyledText;

// The header row of the window and of the popover: the artwork, the title at
// its full width, then at the trailing edge the display-mode toggle and the
// settings button. The toggle drops its text when the row is too narrow for it.
class RootHeader : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int artwork;        // square frame
        double titleSize;   // bold
        int spacing;
        double toggleIconSize;
        double gearGlyph;
        int gearFrame;
    };
    static constexpr Metrics window{84, 38, 14, 16, 16, 22};
    static constexpr Metrics popover{34, 22, 10, 14, 14, 18};

    RootHeader(const Metrics& metrics, DisplayModeBinding displayMode, SettingsPanelMaker makePanel,
               SettingsPanelInputs panelInputs, QWidget* parent = nullptr);

    ArtworkView* artwork() const { return artwork_; }
    StyledText* title() const { return title_; }
    DisplayModeToggleButton* toggle() const { return toggle_; }
    SettingsButton* settingsButton() const { return settings_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void offerToggleWidth();

    Metrics metrics_;
    ArtworkView* artwork_;
    StyledText* title_;
    DisplayModeToggleButton* toggle_;
    SettingsButton* settings_;
};

}  // namespace tembrel
