#pragma once

#include <QObject>
#include <QPalette>
#include <chrono>
#include <memory>

#include "platform/desktop/StatusItem.h"

class QSystemTrayIcon;

namespace tembrel {

// A tray icon through Qt's own system tray support (StatusNotifierItem when
// a watcher is on the session bus, else an XEmbed tray window). Scrolling is
// not reported by it.
class QtTrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    // A template image is filled with the text colour of panelPalette.
    explicit QtTrayStatusItem(QPalette panelPalette, QObject* parent = nullptr);
    ~QtTrayStatusItem() override;

    void setImage(const QIcon& image, bool isTemplate) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    std::optional<QRect> geometry() const override;
    bool hasHost() const override;

    // The mask filled with a colour, at the sizes trays ask for.
    static QIcon tinted(const QIcon& mask, const QColor& colour);

private:
    QSystemTrayIcon* icon_;
    QPalette panelPalette_;
};

// The desktop's palette is taken when the provider is made, before the
// program's own appearance changes the application's: the panel is drawn in
// the desktop's scheme, not in the one chosen for our windows.
class QtTrayStatusItemProvider final : public StatusItemProvider {
public:
    // A panel that crashed leaves the user without the icon no longer than this.
    static constexpr std::chrono::milliseconds trayPollInterval{1000};

    QtTrayStatusItemProvider();
    bool isAvailable() const override;
    std::unique_ptr<StatusItem> makeStatusItem() override;
    // On X11: an XEmbed tray has come or gone (asked every trayPollInterval).
    Cancellable watchAvailability(std::function<void()> onChange) override;

private:
    QPalette desktopPalette_;
};

}  // namespace tembrel
