#include "platform/prefs/JsonCoding.h"

#include <cmath>

#include "platform/prefs/NumberText.h"

namespace tembrel {

namespace {

bool allNumbersFinite(const JsonDocument& j) {
    if (j.is_number_float()) return std::isfinite(j.get<double>());
    if (j.is_structured()) {
        for (const auto& element : j)
            if (!allNumbersFinite(element)) return false;
    }
    return true;
}

}  // namespace

JsonDocument jsonFloat(float value) {
    // 2^53: every whole float below it is exact as an int64 and as a double.
    constexpr float wholeLimit = 9007199254740992.0f;
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < wholeLimit &&
        !(value == 0.0f && std::signbit(value)))
        return JsonDocument(static_cast<std::int64_t>(value));
    // nlohmann prints a double in its shortest round-trip form, so the double
    // named by the float's shortest text prints as that text.
    return JsonDocument(shortestDouble(value));
}

std::optional<float> floatFromJson(const JsonDocument& value) {
    // is_number_integer is also true for unsigned numbers, so ask this first.
    if (value.is_number_unsigned()) return static_cast<float>(value.get<std::uint64_t>());
    if (value.is_number_integer()) return static_cast<float>(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Halfway between the largest float and 2^128 rounds to infinity.
        if (!(std::fabs(d) < 0x1.ffffffp+127)) return std::nullopt;
        return static_cast<float>(d);
    }
    return std::nullopt;
}

std::optional<std::string> encodeJson(const JsonDocument& document) {
    // nlohmann would write a non-finite number as null, silently changing the
    // document; a standard encoder refuses it.
    if (!allNumbersFinite(document)) return std::nullopt;
    try {
        return document.dump();
    } catch (const JsonDocument::exception&) {
        return std::nullopt;  // text that is not UTF-8
    }
}

bool isEncodableJson(const JsonDocument& value) { return encodeJson(value).has_value(); }

std::optional<PreferenceData> encodeJsonData(const JsonDocument& document) {
    auto text = encodeJson(document);
    if (!text) return std::nullopt;
    return PreferenceData(text->begin(), text->end());
}

std::optional<JsonDocument> decodeJson(std::string_view text) {
    JsonDocument document = JsonDocument::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) return std::nullopt;
    return document;
}

std::optional<JsonDocument> decodeJsonData(const PreferenceData& data) {
    return decodeJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace tembrel
