#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

// The preferences file: one JSON object, preference key -> value, each value
// written so that its kind reads back exactly:
//   bool       -> true / false
//   integer    -> a JSON integer ("3")
//   real       -> a JSON number that always has a fraction or exponent ("3.0", "1e+20");
//                 only finite reals can be written
//   text       -> a JSON string (UTF-8)
//   data       -> {"$data": "<base64, RFC 4648, padded>"}
//   array      -> a JSON array
//   dictionary -> a JSON object; a member name beginning with "$" is written
//                 with one more "$" in front ("$x" -> "$$x")
// So an object whose only member is "$data" is data, never a dictionary, and
// any other member name with a single leading "$" is invalid.
//
// Reading is tolerant per entry: an entry whose value cannot be read (null, a
// malformed data tag, an integer beyond 64 bits, a number beyond the double
// range, nesting deeper than maxPreferenceNesting) is dropped and named in
// `droppedKeys`; the others stay. Bytes that are not UTF-8 in a text or a key
// are replaced by U+FFFD, and so are lone surrogate escapes (JsonTextRepair.h);
// `repaired` tells that the values differ from the text. A document that is
// not JSON or whose top level is not an object is not readable at all.
struct PreferencesDocumentReading {
    bool readable = false;
    PreferenceDictionary values;
    std::vector<std::string> droppedKeys;
    bool repaired = false;
};

inline constexpr int maxPreferenceNesting = 64;

PreferencesDocumentReading readPreferencesDocument(std::string_view bytes);

// nullopt when some key or value cannot be written (see isWritablePreference).
std::optional<std::string> writePreferencesDocument(const PreferenceDictionary& values);

// The document without the entries that cannot be written, which are named in
// `leftOut`: one bad value never costs the others their place in the file.
struct PreferencesDocumentWriting {
    std::string text;
    std::vector<std::string> leftOut;
};
PreferencesDocumentWriting writePreferencesDocumentLeavingOut(const PreferenceDictionary& values);

// Whether an entry can go into the document: key and texts valid UTF-8, reals
// finite, nesting within maxPreferenceNesting.
bool isWritablePreference(std::string_view key, const PreferenceValue& value);

}  // namespace tembrel
