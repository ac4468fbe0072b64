#pragma once

#include <QAbstractButton>
#include <QString>
#include <string>

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace tembrel {

class SwitchToggle;

// The small pieces the setup's pages are made of.

// A leading column: the title at 20 points bold over the subtitle at 13, secondary.
QWidget* makePageHeader(const QString& title, const QString& subtitle, QWidget* parent);

// A vertical scroll view with its indicator shown, around a leading column
// with 18 points of spacing and 6 points of room on its trailing side.
// Returns the scroll view; the column's layout is put in *column.
QScrollArea* makeScrollingPage(QWidget* parent, QVBoxLayout** column);

// Title at 12 semibold over a wrapping caption at 11, secondary, then a switch.
QWidget* makeOptionRow(const QString& title, const QString& caption, SwitchToggle* toggle, QWidget* parent);

// A symbol at 15 points in the theme colour in a 20-point box, beside a title
// at 12 semibold over a wrapping text at 11, secondary.
QWidget* makeTipRow(const std::string& symbol, const QString& title, const QString& text, QWidget* parent);

// A plain button whose title is drawn in the tint colour.
class PlainTintButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainTintButton(const QString& title, double fontSize, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tembrel
