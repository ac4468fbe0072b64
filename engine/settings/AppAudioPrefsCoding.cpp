/*
 * Converts the per-application settings map to and from a JSON object keyed by application id.
 * Every decoded number is brought into range through limitedOr. Decoding is tolerant at each
 * level: an entry that is not an object is skipped, a bad or absent member takes its AppAudioPref
 * default, and only a top level that is not an object fails. Encoding checks each entry on its
 * own, so one unencodable id or number drops only that entry.
 */
#include "engine/settings/AppAudioPrefsCoding.h"

#include "engine/settings/Limited.h"

namespace tembrel {

namespace {

// A member's value when present with the right type; null, absent or
// mistyped members take the default.
std::optional<float> floatMember(const JsonDocument& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return floatFromJson(*it);
}

AppEQ decodeEQ(const JsonDocument& object) {
    AppEQ eq;
    auto it = object.find("eq");
    // An absent "eq", or one that is not an object, leaves all three gains at 0, which is already
    // in range.
    if (it == object.end() || !it->is_object()) return eq;
    eq.bass = floatMember(*it, "bass").value_or(0.0f);
    eq.treble = floatMember(*it, "treble").value_or(0.0f);
    eq.voice = floatMember(*it, "voice").value_or(0.0f);
    // For example, bass 20 becomes 12 and voice −3 becomes 0, because voice can only boost.
    return sanitizedEQ(eq);
}

AppAudioPref decodePref(const JsonDocument& object) {
    AppAudioPref pref;
    // An absent volume reads as 1.0, and a stored 3.5 is limited to 2.0.
    pref.volume = sanitizedAppVolume(floatMember(object, "volume").value_or(1.0f));
    // A non-boolean isMuted, such as the number 1, leaves the entry unmuted.
    if (auto it = object.find("isMuted"); it != object.end() && it->is_boolean()) pref.isMuted = it->get<bool>();
    if (auto it = object.find("outputDeviceUID"); it != object.end() && it->is_string())
        pref.outputDeviceUID = it->get<std::string>();
    pref.eq = decodeEQ(object);
    return pref;
}

}  // namespace

// For example, 2.5 becomes 2.0 and −0 becomes +0.
float sanitizedAppVolume(float volume) { return limitedOr(volume, kMinAppVolume, kMaxAppVolume, 1.0f); }

AppEQ sanitizedEQ(const AppEQ& eq) {
    return AppEQ{limitedOr(eq.bass, -kMaxShelfGainDB, kMaxShelfGainDB, 0.0f),
                 limitedOr(eq.treble, -kMaxShelfGainDB, kMaxShelfGainDB, 0.0f),
                 limitedOr(eq.voice, 0.0f, kMaxVoiceGainDB, 0.0f)};
}

JsonDocument encodeAppPrefs(const std::map<std::string, AppAudioPref>& prefs, std::vector<std::string>* leftOut) {
    JsonDocument document = JsonDocument::object();
    for (const auto& [bundleID, pref] : prefs) {
        JsonDocument entry = JsonDocument::object();
        entry["volume"] = jsonFloat(pref.volume);
        entry["isMuted"] = pref.isMuted;
        if (pref.outputDeviceUID) entry["outputDeviceUID"] = *pref.outputDeviceUID;
        JsonDocument eq = JsonDocument::object();
        eq["bass"] = jsonFloat(pref.eq.bass);
        eq["treble"] = jsonFloat(pref.eq.treble);
        eq["voice"] = jsonFloat(pref.eq.voice);
        entry["eq"] = std::move(eq);
        // The entry is tested wrapped under its own id, so the id text is checked along with the
        // numbers. Testing only the finished document would let one bad entry fail all of them.
        if (!isEncodableJson(JsonDocument::object({{bundleID, entry}}))) {
            if (leftOut) leftOut->push_back(bundleID);
            continue;
        }
        // Entries equal to the default are still written here; dropping them is left to the
        // caller.
        document[bundleID] = std::move(entry);
    }
    return document;
}

std::optional<std::map<std::string, AppAudioPref>> decodeAppPrefs(const JsonDocument& document) {
    if (!document.is_object()) return std::nullopt;
    std::map<std::string, AppAudioPref> prefs;
    for (const auto& [bundleID, entry] : document.items()) {
        if (!entry.is_object()) continue;  // one bad entry must not cost the others theirs
        prefs[bundleID] = decodePref(entry);
    }
    return prefs;
}

}  // namespace tembrel
