#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

// JSON documents that the program stores as data values of the preferences
// domain (per-application settings, presets, shortcut bindings). Members keep
// the order in which they are added, as the documents declare them.
using JsonDocument = nlohmann::ordered_json;

// A 32-bit float as a JSON number written in its shortest form: 0.3f as 0.3
// (not 0.30000001192092896), 1.0f as 1. Whole floats below 2^53 in magnitude
// become JSON integers, so readers must accept any number for a float field:
// use floatFromJson. A non-finite float makes encodeJson fail.
JsonDocument jsonFloat(float value);

// Any JSON number as a 32-bit float; nullopt for other values and for numbers
// that do not round to a finite float.
std::optional<float> floatFromJson(const JsonDocument& value);

// Compact UTF-8 text with no added blanks, members in order. nullopt (nothing
// to store) when the document holds a number that is not finite or text that
// is not UTF-8.
std::optional<std::string> encodeJson(const JsonDocument& document);
// Whether encodeJson can write the value: every number finite, every text and
// member name UTF-8.
bool isEncodableJson(const JsonDocument& value);
std::optional<PreferenceData> encodeJsonData(const JsonDocument& document);

// nullopt when the text is not one JSON value.
std::optional<JsonDocument> decodeJson(std::string_view text);
std::optional<JsonDocument> decodeJsonData(const PreferenceData& data);

}  // namespace tembrel
