#pragma once

#include <string>

#include "app/AppDisplayMode.h"

namespace tembrel {

// The display-mode toggle names and shows the mode it switches to.
struct DisplayModeToggleModel {
    struct Label {
        std::string symbol;
        std::string text;
        std::string help;
        bool operator==(const Label&) const = default;
    };
    enum class Form { wide, symbolOnly };

    static constexpr double textSize = 11;
    static constexpr double textSymbolSpacing = 5;

    static Label label(AppDisplayMode current);
    // The mode a press switches to.
    static AppDisplayMode toggled(AppDisplayMode current);
    static double symbolSize(double iconSize) { return iconSize - 2; }
    static double contentHeight(double iconSize) { return iconSize + 4; }
    // The wide form when it fits the width offered, else the symbol alone.
    static Form form(double offeredWidth, double wideWidth) {
        return offeredWidth >= wideWidth ? Form::wide : Form::symbolOnly;
    }
};

}  // namespace tembrel
