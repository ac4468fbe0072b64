#pragma once

#include <QAbstractButton>
#include <string>

namespace tembrel {

// A borderless button showing one symbol of the registry in a square frame,
// in the secondary style (or a colour set for it). Help text is the tooltip.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(std::string symbol, double glyphSize, int frame, QWidget* parent = nullptr);

    const std::string& symbol() const { return symbol_; }
    void setSymbol(const std::string& symbol);
    // An explicit colour; invalid: the secondary style of the view tree.
    void setSymbolColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string symbol_;
    double glyphSize_;
    int frame_;
    QColor color_;
    bool hovered_ = false;
};

}  // namespace tembrel
