#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop/StatusItem.h"

namespace tembrel {

class AppSettings;
class StatusItemScroll;

// Makes tray icons that hand the host's scrolling over them to the output
// volume, whoever holds the icon, and tells where the icon that exists now is
// (for the local scroll monitor). Main thread only.
class ScrollingStatusItemProvider final : public StatusItemProvider {
public:
    using ScrollHandler = std::function<void(const StatusItemScrollEvent&)>;

    ScrollingStatusItemProvider(std::shared_ptr<StatusItemProvider> provider, ScrollHandler onScroll);
    ~ScrollingStatusItemProvider() override;

    bool isAvailable() const override;
    std::unique_ptr<StatusItem> makeStatusItem() override;
    Cancellable watchAvailability(std::function<void()> onChange) override;

    // The place of the tray icon made last, while it exists and its host reports one.
    std::optional<QRect> statusItemGeometry() const;

    // The host found the pointer over the icon already: while the setting is
    // on, the scroll moves the output volume (and shows the HUD).
    static ScrollHandler outputVolumeScroll(const AppSettings& settings, std::shared_ptr<StatusItemScroll> scroll);

private:
    class Item;

    std::shared_ptr<StatusItemProvider> provider_;
    ScrollHandler onScroll_;
    // Shared with the items, which clear it when they go.
    std::shared_ptr<Item*> current_;
};

}  // namespace tembrel
