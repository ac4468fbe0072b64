#pragma once

#include <QObject>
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
    explicit QtTrayStatusItem(QObject* parent = nullptr);
    ~QtTrayStatusItem() override;

    void setImage(const QIcon& image, bool isTemplate) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    std::optional<QRect> geometry() const override;

    // The mask tinted for a panel: the palette's window text colour, so that it
    // reads on the panel the desktop draws in the same scheme.
    static QIcon tinted(const QIcon& mask);

private:
    QSystemTrayIcon* icon_;
};

class QtTrayStatusItemProvider final : public StatusItemProvider {
public:
    bool isAvailable() const override;
    std::unique_ptr<StatusItem> makeStatusItem() override;
};

}  // namespace tembrel
