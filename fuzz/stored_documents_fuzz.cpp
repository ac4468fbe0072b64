// Feeds arbitrary bytes to the decoders of the per-application preferences
// and the preset list, through the stores as the program reads them. Whatever
// they accept must be in range and must encode and decode back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/settings/AppAudioPrefsCoding.h"
#include "engine/settings/AppAudioPrefsStore.h"
#include "engine/devices/MasterVolumeStore.h"
#include "engine/settings/PresetCoding.h"
#include "engine/settings/PresetStore.h"

namespace {

using namespace tembrel;

// Any decoded entry outside the ranges aborts: volume from kMinAppVolume to kMaxAppVolume, bass
// and treble within ±kMaxShelfGainDB, voice only from 0 to kMaxVoiceGainDB. Each test is negated,
// so a value that fails every comparison, such as NaN, aborts too.
void checkAppPrefs(const std::map<std::string, AppAudioPref>& prefs) {
    for (const auto& [id, pref] : prefs) {
        if (!(pref.volume >= kMinAppVolume && pref.volume <= kMaxAppVolume)) std::abort();
        if (!(pref.eq.bass >= -kMaxShelfGainDB && pref.eq.bass <= kMaxShelfGainDB)) std::abort();
        if (!(pref.eq.treble >= -kMaxShelfGainDB && pref.eq.treble <= kMaxShelfGainDB)) std::abort();
        if (!(pref.eq.voice >= 0 && pref.eq.voice <= kMaxVoiceGainDB)) std::abort();
    }
    // Encoding the accepted map and decoding it again must succeed and give an equal map.
    auto again = decodeAppPrefs(encodeAppPrefs(prefs));
    if (!again || *again != prefs) std::abort();
}

void checkPresets(const std::vector<Preset>& presets) {
    for (const Preset& p : presets) {
        // The output volume is checked only when present, from 0 to MasterVolumeStore::maxGain.
        if (p.outputVolume && !(*p.outputVolume >= 0 && *p.outputVolume <= MasterVolumeStore::maxGain)) std::abort();
        for (const auto& [id, level] : p.levels)
            if (!(level.volume >= kMinAppVolume && level.volume <= kMaxAppVolume)) std::abort();
    }
    auto again = decodePresets(encodePresets(presets));
    if (!again || *again != presets) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each block puts the same bytes under one store's key in fresh Preferences, so that store
    // reads them through its own decoder.
    const PreferenceData bytes(data, data + size);
    {
        Preferences defaults;
        defaults.setData(AppAudioPrefsStore::prefsKey, bytes);
        AppAudioPrefsStore store(defaults);
        checkAppPrefs(store.prefs());
    }
    {
        Preferences defaults;
        defaults.setData(PresetStore::key, bytes);
        PresetStore store(defaults);
        // value() demands that presets() hold a list for every input, decodable or not.
        checkPresets(store.presets().value());
    }
    return 0;
}
