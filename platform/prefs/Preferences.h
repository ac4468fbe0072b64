#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/prefs/FileStamp.h"
#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

// The user's preferences domain: key -> PreferenceValue, main thread only.
//
// Persisted domains keep one JSON document (see PreferencesDocument.h) at
// <folder>/preferences.json and rewrite it atomically on every change. A
// document that cannot be read is moved aside to
// "preferences.json.corrupt-<stamp>" and the domain starts empty; when only
// some entries cannot be read, a copy is set aside the same way and the rest
// are kept. If the file cannot be set aside, the domain stays in memory for
// this run rather than overwrite it. A failed write is logged and retried on
// the next change; the values in memory stay as set.
//
// Two kinds of read:
// - Strict: boolValue ... dictionaryValue answer only when the key holds that
//   kind of value, else nullopt.
// - Converting, as the platform's user defaults read:
//   boolForKey    absent -> false; bool as is; number -> non-zero; text ->
//                 true when, ignoring surrounding blanks, it is "yes" or
//                 "true" in any case, or reads (integerForKey's rule) as a
//                 non-zero integer ("1", "-2"); anything else false.
//   integerForKey absent -> 0; bool -> 0 / 1; integer as is; real truncated
//                 toward zero, saturating at the 64-bit range; text that is
//                 a decimal integer ("42", " -7 ", "+3") -> its value, any
//                 other text ("3.7", "12abc", out of range) -> 0; other kinds 0.
//   stringForKey  text as is; an integer or real as its shortest decimal text
//                 ("42", "0.5"); anything else nullopt.
//   floatForKey   an integer or real within the 32-bit float range -> that
//                 number as a float; anything else nullopt.
class Preferences {
public:
    // In memory only: nothing is read or written (tests, or no home folder).
    Preferences();
    // Persisted in <folder>/preferences.json; reads the document now.
    explicit Preferences(std::filesystem::path folder, FileStamp stamp = wallClockFileStamp);

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The document's path; nullopt for an in-memory domain.
    std::optional<std::filesystem::path> filePath() const { return file_; }

    bool contains(std::string_view key) const;
    std::optional<PreferenceValue> value(std::string_view key) const;

    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    std::optional<double> realValue(std::string_view key) const;
    std::optional<std::string> textValue(std::string_view key) const;
    std::optional<PreferenceData> dataValue(std::string_view key) const;
    std::optional<PreferenceArray> arrayValue(std::string_view key) const;
    std::optional<PreferenceDictionary> dictionaryValue(std::string_view key) const;

    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<float> floatForKey(std::string_view key) const;

    // Stores the value and writes the document. Returns false, changing
    // nothing, for a value the document cannot hold: a real that is not finite,
    // text or a key that is not UTF-8, nesting beyond maxPreferenceNesting
    // (PreferencesDocument.h).
    bool set(std::string_view key, PreferenceValue value);
    bool setBool(std::string_view key, bool value) { return set(key, PreferenceValue(value)); }
    bool setInteger(std::string_view key, std::int64_t value) { return set(key, PreferenceValue(value)); }
    bool setReal(std::string_view key, double value) { return set(key, PreferenceValue(value)); }
    bool setFloat(std::string_view key, float value) { return set(key, PreferenceValue(value)); }
    bool setText(std::string_view key, std::string value) { return set(key, PreferenceValue(std::move(value))); }
    bool setData(std::string_view key, PreferenceData value) { return set(key, PreferenceValue(std::move(value))); }
    bool setArray(std::string_view key, PreferenceArray value) { return set(key, PreferenceValue(std::move(value))); }
    bool setDictionary(std::string_view key, PreferenceDictionary value) {
        return set(key, PreferenceValue(std::move(value)));
    }

    void remove(std::string_view key);

private:
    const PreferenceValue* find(std::string_view key) const;
    void load(const FileStamp& stamp);
    void persist();

    std::optional<std::filesystem::path> file_;
    bool writable_ = false;  // false for memory, or when the file on disk must not be replaced
    bool unsaved_ = false;   // a change not yet on disk (an earlier write failed)
    PreferenceDictionary values_;
};

}  // namespace tembrel
