/*
 * Wraps another status-item provider so every tray icon it makes sends scrolling to one handler.
 * The provider and all its items share an Item* slot pointing at the item made last, and
 * statusItemGeometry reads that slot. An item clears the slot only if it still points at itself.
 * Availability checks and watches pass straight through to the wrapped provider.
 */
#include "app/ScrollingStatusItemProvider.h"

#include "app/input/StatusItemScroll.h"
#include "engine/settings/AppSettings.h"

namespace tembrel {

// Passes everything on to the icon it wraps; the wrapped icon's click and
// scroll come back through this one's callbacks.
class ScrollingStatusItemProvider::Item final : public StatusItem {
public:
    // Making an item takes over the slot, so the newest item is the one whose geometry is
    // reported.
    Item(std::unique_ptr<StatusItem> item, std::shared_ptr<Item*> current)
        : item_(std::move(item)), current_(std::move(current)) {
        *current_ = this;
        // onActivated and onScroll are read at each call, so handlers set after construction are
        // the ones used. These lambdas belong to item_, which is destroyed together with this
        // item.
        item_->onActivated = [this] {
            if (onActivated) onActivated();
        };
        item_->onScroll = [this](const StatusItemScrollEvent& event) {
            if (onScroll) onScroll(event);
        };
    }
    ~Item() override {
        // The check matters when an older item is destroyed after a newer one exists: the slot
        // keeps pointing at the newer one.
        if (*current_ == this) *current_ = nullptr;
    }

    void setImage(const QIcon& image, bool isTemplate) override { item_->setImage(image, isTemplate); }
    void setToolTip(const QString& text) override { item_->setToolTip(text); }
    void setVisible(bool visible) override { item_->setVisible(visible); }
    bool isVisible() const override { return item_->isVisible(); }
    std::optional<QRect> geometry() const override { return item_->geometry(); }
    bool hasHost() const override { return item_->hasHost(); }

private:
    std::unique_ptr<StatusItem> item_;
    std::shared_ptr<Item*> current_;
};

ScrollingStatusItemProvider::ScrollingStatusItemProvider(std::shared_ptr<StatusItemProvider> provider,
                                                         ScrollHandler onScroll)
    : provider_(std::move(provider)), onScroll_(std::move(onScroll)), current_(std::make_shared<Item*>(nullptr)) {}

ScrollingStatusItemProvider::~ScrollingStatusItemProvider() = default;

bool ScrollingStatusItemProvider::isAvailable() const { return provider_->isAvailable(); }

std::unique_ptr<StatusItem> ScrollingStatusItemProvider::makeStatusItem() {
    std::unique_ptr<StatusItem> made = provider_->makeStatusItem();
    // A null item from the wrapped provider is returned as null and leaves the slot unchanged.
    if (!made) return nullptr;
    auto item = std::make_unique<Item>(std::move(made), current_);
    // Only scrolling is wired here; onActivated is left for whoever holds the item.
    item->onScroll = onScroll_;
    return item;
}

Cancellable ScrollingStatusItemProvider::watchAvailability(std::function<void()> onChange) {
    return provider_->watchAvailability(std::move(onChange));
}

std::optional<QRect> ScrollingStatusItemProvider::statusItemGeometry() const {
    // An empty slot gives nullopt, and so can an item whose host reports no place.
    return *current_ ? (*current_)->geometry() : std::nullopt;
}

ScrollingStatusItemProvider::ScrollHandler ScrollingStatusItemProvider::outputVolumeScroll(
    const AppSettings& settings, std::shared_ptr<StatusItemScroll> scroll) {
    // settings is held by reference and must outlive the handler. The scroll is held weakly, so
    // the handler stops acting once the scroll is gone. The setting is read on every event, so
    // turning it off takes effect at once.
    return [&settings, weak = std::weak_ptr<StatusItemScroll>(scroll)](const StatusItemScrollEvent& event) {
        const std::shared_ptr<StatusItemScroll> self = weak.lock();
        if (!self || !settings.scrollToAdjust().value()) return;
        self->adjustOutputVolumeByScroll(
            ScrollEvent{event.verticalDelta, event.hasPreciseDeltas, event.directionInverted});
    };
}

}  // namespace tembrel
