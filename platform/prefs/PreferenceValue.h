#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tembrel {

class PreferenceValue;

using PreferenceData = std::vector<std::uint8_t>;
using PreferenceArray = std::vector<PreferenceValue>;
using PreferenceDictionary = std::map<std::string, PreferenceValue, std::less<>>;

// One value of the preferences domain: bool, integer (64-bit), real (double),
// text, data (bytes), array or dictionary (text -> value). Each kind is kept
// apart: an integer 1, a real 1.0 and true are three different values.
class PreferenceValue {
public:
    using Storage = std::variant<bool, std::int64_t, double, std::string, PreferenceData,
                                 PreferenceArray, PreferenceDictionary>;

    PreferenceValue() : storage_(false) {}
    PreferenceValue(bool value) : storage_(value) {}
    // Any integer type; an unsigned value above the int64 range wraps.
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    PreferenceValue(I value) : storage_(static_cast<std::int64_t>(value)) {}
    PreferenceValue(double value) : storage_(value) {}
    // A 32-bit float is kept as the real its shortest text names, so 0.3f is
    // stored (and written) as 0.3 and still reads back as exactly 0.3f.
    PreferenceValue(float value);
    PreferenceValue(std::string value) : storage_(std::move(value)) {}
    PreferenceValue(std::string_view value) : storage_(std::string(value)) {}
    PreferenceValue(const char* value) : storage_(std::string(value)) {}
    PreferenceValue(PreferenceData value) : storage_(std::move(value)) {}
    PreferenceValue(PreferenceArray value) : storage_(std::move(value)) {}
    PreferenceValue(PreferenceDictionary value) : storage_(std::move(value)) {}

    // Data made of the bytes of a text (for JSON documents stored as data).
    static PreferenceValue dataFromText(std::string_view text);

    const Storage& storage() const { return storage_; }

    template <typename T>
    bool holds() const { return std::holds_alternative<T>(storage_); }
    template <typename T>
    const T* getIf() const { return std::get_if<T>(&storage_); }

    bool isNumber() const { return holds<std::int64_t>() || holds<double>(); }

    bool operator==(const PreferenceValue& other) const = default;

private:
    Storage storage_;
};

}  // namespace tembrel
