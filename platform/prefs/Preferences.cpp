#include "platform/prefs/Preferences.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/NumberText.h"
#include "platform/prefs/PreferencesDocument.h"
#include "platform/prefs/PreferencesFolder.h"

namespace tembrel {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    text = trimmed(text);
    // from_chars takes a '-' but no '+'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

std::int64_t truncatedToInteger(double d) {
    // 2^63 is exact as a double; everything below it in magnitude converts.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(d)) return 0;
    if (d >= limit) return std::numeric_limits<std::int64_t>::max();
    if (d < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::int64_t integerConversion(const PreferenceValue& value) {
    if (auto b = value.getIf<bool>()) return *b ? 1 : 0;
    if (auto n = value.getIf<std::int64_t>()) return *n;
    if (auto d = value.getIf<double>()) return truncatedToInteger(*d);
    if (auto s = value.getIf<std::string>()) return parseDecimalInteger(*s).value_or(0);
    return 0;
}

bool boolConversion(const PreferenceValue& value) {
    if (auto b = value.getIf<bool>()) return *b;
    if (auto d = value.getIf<double>()) return *d != 0.0;
    if (auto s = value.getIf<std::string>()) {
        const std::string_view text = trimmed(*s);
        if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true")) return true;
    }
    return integerConversion(value) != 0;
}

template <typename T>
std::optional<T> strict(const PreferenceValue* value) {
    if (value == nullptr) return std::nullopt;
    if (auto v = value->getIf<T>()) return *v;
    return std::nullopt;
}

}  // namespace

Preferences::Preferences() = default;

Preferences::Preferences(std::filesystem::path folder, FileStamp stamp)
    : file_(std::move(folder) / preferencesFileName), writable_(true) {
    load(stamp);
}

void Preferences::load(const FileStamp& stamp) {
    const FileReading reading = readWholeFile(*file_);
    if (reading.status == FileReading::Status::missing) return;

    PreferencesDocumentReading document;
    if (reading.status == FileReading::Status::ok) document = readPreferencesDocument(reading.bytes);

    if (document.readable && document.droppedKeys.empty()) {
        values_ = std::move(document.values);
        return;
    }

    // Whatever cannot be read is kept on disk under another name before the
    // file is ever replaced; the readable entries of a partly readable
    // document stay in use.
    const bool partly = document.readable;
    const auto aside = moveAside(*file_, stamp ? stamp() : wallClockFileStamp(), /*keepOriginal=*/partly);
    if (aside) {
        logLine("Tembrel: preferences file " + file_->string() +
                (partly ? " has entries that cannot be read; a copy was saved as "
                        : " cannot be read; it was moved to ") +
                aside->string());
    } else {
        writable_ = false;
        logLine("Tembrel: preferences file " + file_->string() +
                " cannot be read or set aside; preferences are kept in memory for this run");
    }
    if (partly) values_ = std::move(document.values);
}

const PreferenceValue* Preferences::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool Preferences::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<PreferenceValue> Preferences::value(std::string_view key) const {
    if (const auto* v = find(key)) return *v;
    return std::nullopt;
}

std::optional<bool> Preferences::boolValue(std::string_view key) const { return strict<bool>(find(key)); }
std::optional<std::int64_t> Preferences::integerValue(std::string_view key) const {
    return strict<std::int64_t>(find(key));
}
std::optional<double> Preferences::realValue(std::string_view key) const { return strict<double>(find(key)); }
std::optional<std::string> Preferences::textValue(std::string_view key) const {
    return strict<std::string>(find(key));
}
std::optional<PreferenceData> Preferences::dataValue(std::string_view key) const {
    return strict<PreferenceData>(find(key));
}
std::optional<PreferenceArray> Preferences::arrayValue(std::string_view key) const {
    return strict<PreferenceArray>(find(key));
}
std::optional<PreferenceDictionary> Preferences::dictionaryValue(std::string_view key) const {
    return strict<PreferenceDictionary>(find(key));
}

bool Preferences::boolForKey(std::string_view key) const {
    const auto* v = find(key);
    return v != nullptr && boolConversion(*v);
}

std::int64_t Preferences::integerForKey(std::string_view key) const {
    const auto* v = find(key);
    return v == nullptr ? 0 : integerConversion(*v);
}

std::optional<std::string> Preferences::stringForKey(std::string_view key) const {
    const auto* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (auto s = v->getIf<std::string>()) return *s;
    if (auto n = v->getIf<std::int64_t>()) return std::to_string(*n);
    if (auto d = v->getIf<double>()) return shortestText(*d);
    return std::nullopt;
}

std::optional<float> Preferences::floatForKey(std::string_view key) const {
    const auto* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (auto n = v->getIf<std::int64_t>()) return static_cast<float>(*n);
    if (auto d = v->getIf<double>()) {
        // Only doubles that round to a finite float read as one; 0x1.ffffffp+127
        // is halfway between the largest float and 2^128, where rounding overflows.
        if (!(std::fabs(*d) < 0x1.ffffffp+127)) return std::nullopt;
        return static_cast<float>(*d);
    }
    return std::nullopt;
}

bool Preferences::set(std::string_view key, PreferenceValue value) {
    if (!isWritablePreference(key, value)) {
        logLine("Tembrel: preference not stored, its value cannot be written: " + std::string(key));
        return false;
    }
    const auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value && !unsaved_) return true;
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    persist();
    return true;
}

void Preferences::remove(std::string_view key) {
    const auto it = values_.find(key);
    if (it == values_.end() && !unsaved_) return;
    if (it != values_.end()) values_.erase(it);
    persist();
}

void Preferences::persist() {
    if (!file_ || !writable_) return;
    const auto document = writePreferencesDocument(values_);
    std::optional<std::string> error;
    if (!document)
        error = "a value cannot be written";
    else
        error = writeFileAtomically(*file_, *document);
    unsaved_ = error.has_value();
    if (error) logLine("Tembrel: could not write preferences to " + file_->string() + ": " + *error);
}

}  // namespace tembrel
