/*
 * Converts between the JSON preferences document and PreferenceValue trees. Reading passes the raw
 * bytes through repairJsonText and parses them with nlohmann::json without exceptions. It then
 * converts each top-level member with fromJson, which recurses through arrays and objects and
 * reports a failed subtree as nullopt, so only that member is dropped. Writing goes the other way
 * through toJson, a std::visit over the value's storage, then dump, which turns nlohmann's throw
 * on invalid UTF-8 into nullopt. Both directions count depth from 1 at the top-level values.
 */
#include "platform/prefs/PreferencesDocument.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/prefs/Base64.h"
#include "platform/prefs/JsonTextRepair.h"

namespace tembrel {

namespace {

using nlohmann::json;

// The one member name that marks an object as data; fromJson and toJson must agree on it.
constexpr const char* dataTag = "$data";

std::string escapeMemberName(const std::string& name) {
    // Adds one '$' to any name starting with '$', so a dictionary key "$data" is written "$$data"
    // and can never be read back as a data tag; objectFromJson strips it again. Empty names pass
    // unchanged.
    return !name.empty() && name.front() == '$' ? "$" + name : name;
}

// Declared ahead because objectFromJson and fromJson recurse into each other.
std::optional<PreferenceValue> fromJson(const json& j, int depth);

std::optional<PreferenceValue> objectFromJson(const json& j, int depth) {
    // Only an object whose single member is "$data" is data; {"$data": "...", "x": 1} falls
    // through and then fails on the single-'$' check below.
    if (j.size() == 1 && j.contains(dataTag)) {
        const json& tagged = j.at(dataTag);
        // A non-string tag or undecodable base64 fails the value instead of turning it into a
        // dictionary.
        if (!tagged.is_string()) return std::nullopt;
        auto bytes = base64Decode(tagged.get_ref<const std::string&>());
        if (!bytes) return std::nullopt;
        return PreferenceValue(std::move(*bytes));
    }
    PreferenceDictionary dictionary;
    for (const auto& [name, member] : j.items()) {
        std::string key = name;
        if (!key.empty() && key.front() == '$') {
            // A single leading '$' is reserved: "$x" and "$" alone fail, while "$$x" becomes "$x"
            // by erasing one character.
            if (key.size() < 2 || key[1] != '$') return std::nullopt;
            key.erase(0, 1);
        }
        // One failing member fails the whole dictionary, so the caller drops the top-level key
        // that holds it.
        auto value = fromJson(member, depth + 1);
        if (!value) return std::nullopt;
        dictionary.emplace(std::move(key), std::move(*value));
    }
    return PreferenceValue(std::move(dictionary));
}

std::optional<PreferenceValue> fromJson(const json& j, int depth) {
    // Top-level values enter at depth 1, so with maxPreferenceNesting 64 a value at depth 64 is
    // read and one at depth 65 fails.
    if (depth > maxPreferenceNesting) return std::nullopt;
    switch (j.type()) {
        case json::value_t::boolean: return PreferenceValue(j.get<bool>());
        case json::value_t::number_integer: return PreferenceValue(j.get<std::int64_t>());
        case json::value_t::number_unsigned: {
            const auto n = j.get<std::uint64_t>();
            // nlohmann stores non-negative integers as unsigned; 9223372036854775808, one above
            // INT64_MAX, fails here instead of wrapping negative.
            if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return PreferenceValue(static_cast<std::int64_t>(n));
        }
        case json::value_t::number_float: {
            // Literals beyond the double range were made null before parsing; stay safe anyway.
            const double d = j.get<double>();
            if (!std::isfinite(d)) return std::nullopt;
            return PreferenceValue(d);
        }
        case json::value_t::string: return PreferenceValue(j.get<std::string>());
        case json::value_t::array: {
            PreferenceArray array;
            array.reserve(j.size());
            for (const auto& element : j) {
                auto value = fromJson(element, depth + 1);
                if (!value) return std::nullopt;
                array.push_back(std::move(*value));
            }
            return PreferenceValue(std::move(array));
        }
        case json::value_t::object: return objectFromJson(j, depth);
        // null has no PreferenceValue kind and fails like the two kinds below.
        case json::value_t::null:
        case json::value_t::binary:
        case json::value_t::discarded: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<json> toJson(const PreferenceValue& value, int depth) {
    // Same depth rule as fromJson, so whatever is written can be read back.
    if (depth > maxPreferenceNesting) return std::nullopt;
    struct Visitor {
        int depth;
        std::optional<json> operator()(bool b) const { return json(b); }
        std::optional<json> operator()(std::int64_t n) const { return json(n); }
        std::optional<json> operator()(double d) const {
            // JSON has no NaN or infinity; refusing here lets the writers name the entry instead
            // of writing something else.
            if (!std::isfinite(d)) return std::nullopt;
            return json(d);
        }
        std::optional<json> operator()(const std::string& s) const { return json(s); }
        std::optional<json> operator()(const PreferenceData& bytes) const {
            // Data always becomes the single-member tagged object that objectFromJson recognizes.
            return json::object({{dataTag, base64Encode(bytes)}});
        }
        std::optional<json> operator()(const PreferenceArray& array) const {
            json out = json::array();
            for (const auto& element : array) {
                auto j = toJson(element, depth + 1);
                if (!j) return std::nullopt;
                out.push_back(std::move(*j));
            }
            return out;
        }
        std::optional<json> operator()(const PreferenceDictionary& dictionary) const {
            json out = json::object();
            for (const auto& [name, member] : dictionary) {
                auto j = toJson(member, depth + 1);
                if (!j) return std::nullopt;
                out[escapeMemberName(name)] = std::move(*j);
            }
            return out;
        }
    };
    return std::visit(Visitor{depth}, value.storage());
}

// nlohmann rejects invalid UTF-8 only when dumping, by throwing.
std::optional<std::string> dump(const json& j, int indent) {
    // An indent of -1 gives compact text; the writers below use 2.
    try {
        return j.dump(indent);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

PreferencesDocumentReading readPreferencesDocument(std::string_view bytes) {
    PreferencesDocumentReading reading;
    const JsonTextRepair repair = repairJsonText(bytes);
    // With exceptions off, a parse error yields a discarded value, which is_object rejects, so
    // readable stays false and values stay empty.
    const json document = json::parse(repair.text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) return reading;
    reading.readable = true;
    reading.repaired = repair.changed;
    // Each member converts on its own: a failure lands in droppedKeys while the rest still load.
    for (const auto& [key, member] : document.items()) {
        if (auto value = fromJson(member, 1))
            reading.values.emplace(key, std::move(*value));
        else
            reading.droppedKeys.push_back(key);
    }
    return reading;
}

// All or nothing: one unwritable value, or text anywhere that is not UTF-8, makes the whole result
// nullopt.
std::optional<std::string> writePreferencesDocument(const PreferenceDictionary& values) {
    json document = json::object();
    for (const auto& [key, value] : values) {
        auto j = toJson(value, 1);
        if (!j) return std::nullopt;
        // Top-level keys are not escaped, since readPreferencesDocument takes the document's
        // members as they are and never reads the top level as a tagged object.
        document[key] = std::move(*j);
    }
    auto text = dump(document, 2);
    if (text) *text += '\n';
    return text;
}

PreferencesDocumentWriting writePreferencesDocumentLeavingOut(const PreferenceDictionary& values) {
    PreferencesDocumentWriting writing;
    json document = json::object();
    for (const auto& [key, value] : values) {
        auto j = toJson(value, 1);
        if (!j) {
            writing.leftOut.push_back(key);
            continue;
        }
        document[key] = std::move(*j);
    }
    auto text = dump(document, 2);
    if (!text) {
        // Text that is not UTF-8 somewhere: only then is each entry tried on its own.
        for (auto it = document.begin(); it != document.end();) {
            // Each entry is dumped compactly as a one-member object; only whether it dumps
            // matters.
            if (dump(json::object({{it.key(), it.value()}}), -1)) {
                ++it;
            } else {
                writing.leftOut.push_back(it.key());
                // erase returns the following iterator, so the loop advances without ++ here.
                it = document.erase(it);
            }
        }
        text = dump(document, 2);
    }
    // If even the pruned document fails to dump, an empty object is used, so text is always a JSON
    // document ending in a newline.
    writing.text = text.value_or("{}") + '\n';
    return writing;
}

// Applies to one entry the checks the writers apply: conversion by toJson, then a compact dump of
// a one-member object with that key.
bool isWritablePreference(std::string_view key, const PreferenceValue& value) {
    auto j = toJson(value, 1);
    if (!j) return false;
    return dump(json::object({{std::string(key), std::move(*j)}}), -1).has_value();
}

}  // namespace tembrel
