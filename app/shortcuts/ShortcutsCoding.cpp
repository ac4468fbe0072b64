/*
 * Converts the bindings map to a JSON object keyed by action names, and back. Decoding is all or
 * nothing: a single bad member makes the whole document nullopt. HotKeyManager::load then uses the
 * default bindings.
 */
#include "app/shortcuts/ShortcutsCoding.h"

#include <cmath>
#include <limits>

namespace tembrel {

namespace {

// A whole number within the unsigned 32-bit range; anything else (negative,
// fractional, too large, not a number) is refused rather than cut to fit.
std::optional<std::uint32_t> uint32FromJson(const JsonDocument& value) {
    constexpr auto max = std::numeric_limits<std::uint32_t>::max();
    // A JSON integer may be held as unsigned or signed, so both kinds are checked, each with its
    // own bounds.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > max) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        // For example, -1 and 4294967296 are both refused.
        if (v < 0 || v > std::int64_t(max)) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 46.0 is accepted as 46, but 46.5 is refused. The isfinite test also turns away NaN,
        // which would pass the comparisons after it because comparisons with NaN are false.
        if (!std::isfinite(d) || d != std::trunc(d) || d < 0 || d > double(max)) return std::nullopt;
        return static_cast<std::uint32_t>(d);
    }
    return std::nullopt;
}

}  // namespace

JsonDocument encodeShortcuts(const ShortcutCombos& combos) {
    JsonDocument document = JsonDocument::object();
    for (const auto& [action, combo] : combos) {
        JsonDocument entry = JsonDocument::object();
        entry["keyCode"] = combo.keyCode;
        entry["carbonModifiers"] = combo.carbonModifiers;
        entry["keyLabel"] = combo.keyLabel;
        document[std::string(rawValue(action))] = std::move(entry);
    }
    return document;
}

std::optional<KeyCombo> decodeKeyCombo(const JsonDocument& object) {
    if (!object.is_object()) return std::nullopt;
    auto keyCode = object.find("keyCode");
    auto modifiers = object.find("carbonModifiers");
    auto label = object.find("keyLabel");
    // The label's type is checked here; the two numbers are checked by uint32FromJson below.
    if (keyCode == object.end() || modifiers == object.end() || label == object.end() || !label->is_string())
        return std::nullopt;
    auto code = uint32FromJson(*keyCode);
    auto mask = uint32FromJson(*modifiers);
    if (!code || !mask) return std::nullopt;
    return KeyCombo{*code, *mask, label->get<std::string>()};
}

std::optional<ShortcutCombos> decodeShortcuts(const JsonDocument& document) {
    if (!document.is_object()) return std::nullopt;
    ShortcutCombos combos;
    // Every member must decode, also one whose name is no action.
    for (const auto& [name, value] : document.items()) {
        auto combo = decodeKeyCombo(value);
        // A member's combo is decoded before its name is looked up, so a malformed entry under an
        // unknown name still fails the whole document.
        if (!combo) return std::nullopt;
        // A well-formed member under an unknown name is left out of the result.
        if (auto action = shortcutActionFromRawValue(name)) combos[*action] = std::move(*combo);
    }
    return combos;
}

}  // namespace tembrel
