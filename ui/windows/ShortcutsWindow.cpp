/*
 * Frames the shortcut editor in a window with title and close buttons but no minimize button, so
 * the main menu's Minimize beeps for it; the layout holds the view edge to edge and makes room for
 * a menu bar.
 */
#include "ui/windows/ShortcutsWindow.h"

#include <QVBoxLayout>

#include "ui/shortcuts/ShortcutsView.h"

namespace tembrel {

ShortcutsWindow::ShortcutsWindow(HotKeyManager& hotKeys, AppSettings& settings, const QColor& accentColor,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      accent_(accentColor) {
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new ShortcutsView(hotKeys, settings, accentColor, {}, {}, this);
    layout->addWidget(view_);
}

}  // namespace tembrel
