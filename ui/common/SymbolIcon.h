#pragma once

#include <QWidget>
#include <string>

#include "ui/common/StyledText.h"

namespace tembrel {

// One symbol of the registry drawn at a glyph size inside a fixed frame, in a
// hierarchical style of the view tree (or the tint).
class SymbolIcon : public QWidget {
    Q_OBJECT
public:
    using Style = StyledText::Style;

    SymbolIcon(std::string symbol, double glyphSize, Style style, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(const std::string& symbol);
    void setStyle(Style style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    double glyphSize_;
    Style style_;
};

}  // namespace tembrel
