#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "app/appearance/AppIconTheme.h"
#include "ui/setup/model/PermissionCardModel.h"

class QSlider;

namespace tembrel {

class StyledText;
class SwitchToggle;
class WrappingText;

// The small pieces the settings panel is made of.

// A hairline in the separator colour of the view tree's scheme.
class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A section heading: 11 points, secondary.
StyledText* makeSettingsHeading(const QString& text, QWidget* parent);

// Title at 12 over a caption at 10, secondary, taking the width, then a switch.
class SettingsToggleRow : public QWidget {
    Q_OBJECT
public:
    SettingsToggleRow(const QString& title, const QString& caption, QWidget* parent = nullptr);
    SwitchToggle* toggle() const { return toggle_; }
    QString title() const;

private:
    WrappingText* title_;
    SwitchToggle* toggle_;
};

// A 7-point dot, the permission's title at 12, and its status at 11, secondary, at the trailing edge.
class SettingsPermissionRowView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPermissionRowView(QWidget* parent = nullptr);
    void sync(const QString& title, const QString& status, PermissionDot dot);
    QString statusText() const;
    QColor dotColor() const;

private:
    class StatusDot* dot_;
    StyledText* title_;
    StyledText* status_;
};

// A theme swatch: the theme's artwork in a 34-point frame, inset 8, on a
// faint circle with a ring in the theme's colour while it is the current one.
class ThemeSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int imageSize = 34;
    static constexpr int inset = 8;

    ThemeSwatch(AppIconTheme theme, QWidget* parent = nullptr);
    AppIconTheme theme() const { return theme_; }
    bool isCurrent() const { return current_; }
    void setCurrent(bool current);

    QSize sizeHint() const override { return {imageSize + 2 * inset, imageSize + 2 * inset}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconTheme theme_;
    bool current_ = false;
};

}  // namespace tembrel
