/*
 * Maps the current display mode to the toggle's label and to the opposite mode. The label names
 * the mode a press switches to, not the mode in use.
 */
#include "ui/header/model/DisplayModeToggleModel.h"

#include "ui/common/model/PlatformTexts.h"

namespace tembrel {

DisplayModeToggleModel::Label DisplayModeToggleModel::label(AppDisplayMode current) {
    switch (current) {
        case AppDisplayMode::window:
            return {"menubar.rectangle", platformText("Switch to Menu Bar"),
                    platformText("Switch to Menu Bar mode \u2014 hides the window and Dock icon; Tembrel lives in the "
                                 "menu bar at the top of the screen.")};
        case AppDisplayMode::menuBar:
            return {"macwindow", platformText("Switch to Window"),
                    platformText("Switch to Window mode \u2014 Tembrel opens as a normal window with a Dock icon.")};
    }
    // Reached only for a value outside the two listed cases. It falls back to the window mode's
    // label, which offers Menu Bar.
    return label(AppDisplayMode::window);
}

AppDisplayMode DisplayModeToggleModel::toggled(AppDisplayMode current) {
    return current == AppDisplayMode::window ? AppDisplayMode::menuBar : AppDisplayMode::window;
}

}  // namespace tembrel
