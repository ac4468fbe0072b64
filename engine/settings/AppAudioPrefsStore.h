#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/settings/AppAudioPref.h"
#include "engine/settings/UnstorableLog.h"
#include "platform/prefs/Preferences.h"

namespace tembrel {

// Remembers each application's volume, mute, output device and tone control
// by application id, as one JSON document. Main thread only.
class AppAudioPrefsStore {
public:
    static constexpr const char* prefsKey = "Tembrel.appPrefs";
    static constexpr const char* legacyVolumesKey = "Tembrel.appVolumes";
    static constexpr const char* legacyMutedKey = "Tembrel.mutedApps";

    // Reads the stored document, or builds it once from the older keys.
    explicit AppAudioPrefsStore(Preferences& defaults);
    // Reads the stored document again (one stored from outside); none, or one
    // that cannot be read, is no entry.
    void reload();

    // Ids are taken as valid UTF-8 (ill-formed bytes read as U+FFFD), as the
    // workspace gives them, so that every entry can be stored.
    // The stored entry, or the default preference.
    AppAudioPref pref(const std::optional<std::string>& bundleID) const;
    // Stores the entry, or removes it when it equals the default; then saves.
    void setPref(const AppAudioPref& pref, const std::string& bundleID);
    // Writes the whole dictionary; false when it could not be encoded.
    bool save();

    const std::map<std::string, AppAudioPref>& prefs() const { return prefs_; }

private:
    bool load();
    void migrateLegacyPrefs();

    Preferences& defaults_;
    std::map<std::string, AppAudioPref> prefs_;
    UnstorableLog unstorable_;
};

}  // namespace tembrel
