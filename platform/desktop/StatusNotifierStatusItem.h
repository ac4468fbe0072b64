#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QObject>

#include "platform/desktop/StatusItem.h"
#include "platform/desktop/StatusNotifierItem.h"

namespace tembrel {

// The tray icon as our own StatusNotifierItem, which, unlike Qt's tray icon,
// hears the host's Scroll. The host hit-tests the icon and never says where it
// is, so there is no geometry. Only vertical scrolling is passed on, in wheel
// notches (the host's 120 to a notch).
class StatusNotifierStatusItem final : public QObject, public StatusItem {
    Q_OBJECT

public:
    static constexpr int deltaPerNotch = 120;
    // The icon sizes offered to the host, which picks the one that fits its panel.
    static constexpr int iconSides[] = {16, 22, 24, 32, 48, 64};

    // A template image is filled with panelText, the desktop's text colour.
    explicit StatusNotifierStatusItem(QDBusConnection bus, QColor panelText = QColor(Qt::black),
                                      QObject* parent = nullptr);
    ~StatusNotifierStatusItem() override;

    void setImage(const QIcon& image, bool isTemplate) override;
    void setToolTip(const QString& text) override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    std::optional<QRect> geometry() const override { return std::nullopt; }
    // While a watcher owns its name on the bus.
    bool hasHost() const override;

    const StatusNotifierItem& item() const { return item_; }

private:
    void hostScrolled(int delta, const QString& orientation);

    StatusNotifierItem item_;
    QColor panelText_;
};

// Makes StatusNotifierItem tray icons; available while a watcher is on the bus.
// Like Qt's tray, it takes the desktop's palette when it is made, before the
// program's own appearance changes the application's.
class StatusNotifierStatusItemProvider final : public StatusItemProvider {
public:
    explicit StatusNotifierStatusItemProvider(QDBusConnection bus);
    bool isAvailable() const override;
    std::unique_ptr<StatusItem> makeStatusItem() override;
    // A watcher taking its name on the bus, or giving it up.
    Cancellable watchAvailability(std::function<void()> onChange) override;

private:
    QDBusConnection bus_;
    QColor panelText_;
};

}  // namespace tembrel
