/*
 * Keeps the per-application settings in memory and mirrors the whole map into one data value under
 * prefsKey, rewriting it on every change. Construction loads that value. Only when it is absent or
 * unreadable are entries built from the two older keys, which are then removed. Ids and device
 * UIDs are made valid UTF-8 before lookup and storage, so keys always match what the encoder
 * accepts.
 */
#include "engine/settings/AppAudioPrefsStore.h"

#include <set>

#include "engine/settings/AppAudioPrefsCoding.h"
#include "platform/core/Strings.h"

namespace tembrel {

AppAudioPrefsStore::AppAudioPrefsStore(Preferences& defaults) : defaults_(defaults) {
    // Migration also runs when a stored document exists but cannot be read, and it saves over that
    // document if the older keys yielded any entries.
    if (!load()) migrateLegacyPrefs();
}

bool AppAudioPrefsStore::load() {
    if (auto data = defaults_.dataValue(prefsKey)) {
        if (auto document = decodeJsonData(*data)) {
            if (auto decoded = decodeAppPrefs(*document)) {
                prefs_ = std::move(*decoded);
                return true;
            }
        }
    }
    return false;
}

void AppAudioPrefsStore::reload() {
    // Unlike the constructor, this never migrates; a failed read empties the map instead of
    // keeping the old entries.
    if (!load()) prefs_.clear();
}

AppAudioPref AppAudioPrefsStore::pref(const std::optional<std::string>& bundleID) const {
    if (!bundleID) return AppAudioPref{};
    // The key is made valid UTF-8 just as setPref does, so an id with ill-formed bytes finds the
    // entry stored for it.
    auto it = prefs_.find(makeValidUtf8(*bundleID));
    return it == prefs_.end() ? AppAudioPref{} : it->second;
}

void AppAudioPrefsStore::setPref(const AppAudioPref& pref, const std::string& bundleID) {
    const std::string id = makeValidUtf8(bundleID);
    // pref() returns the default for a missing id anyway, so erasing keeps the stored document
    // small without changing any answer.
    if (pref.isDefault()) {
        prefs_.erase(id);
    } else {
        AppAudioPref stored = pref;
        if (stored.outputDeviceUID) stored.outputDeviceUID = makeValidUtf8(*stored.outputDeviceUID);
        prefs_[id] = std::move(stored);
    }
    // The save result is ignored; the in-memory entry stands even if it was not written.
    save();
}

bool AppAudioPrefsStore::save() {
    std::vector<std::string> leftOut;
    auto data = encodeJsonData(encodeAppPrefs(prefs_, &leftOut));
    // Entries left out stay in prefs_ and are only reported; the rest are still written.
    unstorable_.report(leftOut, "settings of application");
    if (!data) return false;  // the previously stored document stays
    return defaults_.setData(prefsKey, std::move(*data));
}

void AppAudioPrefsStore::migrateLegacyPrefs() {
    if (auto volumes = defaults_.dictionaryValue(legacyVolumesKey)) {
        for (const auto& [bundleID, value] : *volumes) {
            std::optional<float> volume;
            // Both integer and real values are accepted, so 1 becomes 1.0f; a value of any other
            // type gives that id no volume.
            if (auto i = value.getIf<std::int64_t>()) volume = static_cast<float>(*i);
            if (auto r = value.getIf<double>()) volume = static_cast<float>(*r);
            // Indexing creates a default entry first, so only the volume differs from the default.
            if (volume) prefs_[bundleID].volume = sanitizedAppVolume(*volume);
        }
    }
    if (auto muted = defaults_.arrayValue(legacyMutedKey)) {
        std::set<std::string> ids;
        bool allText = true;
        for (const auto& value : *muted) {
            if (auto text = value.getIf<std::string>()) {
                ids.insert(*text);
            } else {
                allText = false;
            }
        }
        // The muted list is used only if every item is text; one non-text item discards the whole
        // list. The set collapses duplicate ids.
        if (allText)
            for (const auto& id : ids) prefs_[id].isMuted = true;
    }
    // The older keys go only once what they held is safely stored.
    if (!prefs_.empty() && !save()) return;
    // Only when there: removing an absent key would still be a write to make.
    for (const char* key : {legacyVolumesKey, legacyMutedKey}) {
        // When nothing was migrated, no save is attempted, yet the keys are still removed, since
        // they held nothing to lose.
        if (defaults_.contains(key)) defaults_.remove(key);
    }
}

}  // namespace tembrel
