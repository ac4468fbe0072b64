#include "app/shortcuts/HotKeyManager.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/input/CarbonModifiers.h"

namespace tembrel {

namespace {

constexpr std::uint32_t controlOption = CarbonModifier::control | CarbonModifier::option;
constexpr std::uint32_t controlOptionShift = controlOption | CarbonModifier::shift;

}  // namespace

const ShortcutCombos& HotKeyManager::defaultCombos() {
    // Built once and kept for the life of the process.
    static const ShortcutCombos* const combos = new ShortcutCombos{
        {ShortcutAction::appVolumeUp, {126, controlOption, "↑"}},
        {ShortcutAction::appVolumeDown, {125, controlOption, "↓"}},
        {ShortcutAction::appMute, {46, controlOption, "M"}},
        {ShortcutAction::outputVolumeUp, {126, controlOptionShift, "↑"}},
        {ShortcutAction::outputVolumeDown, {125, controlOptionShift, "↓"}},
        {ShortcutAction::outputMute, {46, controlOptionShift, "M"}},
        {ShortcutAction::nextPreset, {35, controlOption, "P"}},
    };
    return *combos;
}

HotKeyManager::HotKeyManager(Preferences& defaults, std::shared_ptr<HotKeyService> service)
    : defaults_(defaults),
      service_(std::move(service)),
      reloading_(defaults.whenChangedOutside({key}, [this] {
          load();
          if (isEnabled_) registerAll();
      })) {
    load();
}

HotKeyManager::~HotKeyManager() {
    unregisterAll();
    if (eventHandler_) service_->removeEventHandler(*eventHandler_);
}

void HotKeyManager::load() {
    // Data of another kind reads as absent; anything undecodable gives the
    // defaults and stays stored until the next save.
    if (auto data = defaults_.dataValue(key)) {
        if (auto document = decodeJsonData(*data)) {
            if (auto decoded = decodeShortcuts(*document)) {
                combos_ = std::move(*decoded);
                return;
            }
        }
    }
    combos_ = defaultCombos();
}

void HotKeyManager::setEnabled(bool enabled) {
    isEnabled_ = enabled;
    if (!enabled) {
        unregisterAll();
        return;
    }
    // Installed once and kept; a failed installation is tried again next time.
    if (!eventHandler_) eventHandler_ = service_->installEventHandler(&HotKeyManager::hotKeyEventHandler, this);
    registerAll();
}

void HotKeyManager::registerAll() {
    unregisterAll();
    const ShortcutCombos combos = combos_.value();  // in action order
    for (const auto& [action, combo] : combos) {
        EventHotKeyRef ref;
        const OSStatus status = service_->registerEventHotKey(combo.keyCode, combo.carbonModifiers,
                                                              EventHotKeyID{signature, hotKeyID(action)}, 0, ref);
        if (status == noErr && ref) {
            registered_.push_back(ref);
        } else if (status != hotKeysUnavailableErr) {
            // Where no key can be grabbed at all, the service has said why once;
            // a line per binding would blame other programs.
            // The label is stored text: composed here, logged as plain text.
            logLine("Tembrel: couldn't register shortcut " + combo.displayString() + " (" +
                    std::to_string(status) + ") — probably in use by another app");
        }
    }
}

void HotKeyManager::unregisterAll() {
    for (EventHotKeyRef ref : registered_) service_->unregisterEventHotKey(ref);
    registered_.clear();
}

void HotKeyManager::setCombo(std::optional<KeyCombo> combo, ShortcutAction action) {
    ShortcutCombos combos = combos_.value();
    if (combo) {
        std::erase_if(combos, [&](const auto& entry) { return entry.first != action && entry.second == *combo; });
        combos[action] = std::move(*combo);
    } else {
        combos.erase(action);
    }
    combos_ = std::move(combos);
    save();
    if (isEnabled_) registerAll();
}

void HotKeyManager::save() {
    auto data = encodeJsonData(encodeShortcuts(combos_.value()));
    if (!data) return;
    defaults_.setData(key, std::move(*data));
}

void HotKeyManager::handleHotKey(std::uint32_t id) {
    auto action = shortcutActionForHotKeyID(id);
    if (!action || !onAction) return;
    auto callback = onAction;  // the callback may replace itself
    callback(*action);
}

OSStatus HotKeyManager::hotKeyEventHandler(EventHandlerCallRef, const HotKeyEvent* event, void* userData) {
    if (!event || !userData) return eventNotHandledErr;
    EventHotKeyID id;
    const OSStatus status = getEventHotKeyID(*event, id);
    if (status != noErr) return status;
    // Only our own registrations: another program's hot key with a small id
    // must not run one of our actions.
    if (id.signature != signature) return eventNotHandledErr;
    static_cast<HotKeyManager*>(userData)->handleHotKey(id.id);
    return noErr;
}

}  // namespace tembrel
