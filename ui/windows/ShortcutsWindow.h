#pragma once

#include <QWidget>

namespace tembrel {

class AppSettings;
class HotKeyManager;
class ShortcutsView;

// "Keyboard Shortcuts": the shortcut editor at its own size (shorter on a
// short screen); it can be closed, not minimized or resized. Closing it only hides it (which ends a
// recording).
class ShortcutsWindow : public QWidget {
    Q_OBJECT
public:
    ShortcutsWindow(HotKeyManager& hotKeys, AppSettings& settings, const QColor& accentColor,
                    QWidget* parent = nullptr);

    ShortcutsView* view() const { return view_; }
    QColor accentColor() const { return accent_; }

private:
    ShortcutsView* view_;
    QColor accent_;
};

}  // namespace tembrel
