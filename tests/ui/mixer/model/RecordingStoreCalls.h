/*
 * Implements every MixerStoreCalls method as a recorder. Each write appends one text line naming
 * the call and its arguments. The two reads, currentLevels and gain, log themselves and answer
 * from levels and gainValue, which a test may change at any time, even from inside a prompt
 * callback. Tests compare log against whole expected vectors, so the exact text each override
 * formats is what they assert.
 */
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "ui/mixer/model/MixerStoreCalls.h"

namespace tembrel::test {

// Records every store call as one line of text, in order; answers reads from
// fields a test sets, and records those reads too.
class RecordingStoreCalls : public MixerStoreCalls {
public:
    // Mutable so that the const reads can still append their own lines.
    mutable std::vector<std::string> log;
    PresetLevels levels;
    float gainValue = 1.0f;

    void setVolume(std::int32_t pid, float volume) override { record("setVolume", pid, volume); }
    void setMuted(bool muted, std::int32_t pid) override { record("setMuted", muted, pid); }
    void togglePin(std::int32_t pid) override { record("togglePin", pid); }
    void setOutputDevice(const std::optional<std::string>& uid, std::int32_t pid) override {
        record("setOutputDevice", uid.value_or("none"), pid);
    }
    void setEQ(std::int32_t pid, float bass, float treble, float voice) override {
        record("setEQ", pid, bass, treble, voice);
    }
    void moveProcess(std::int32_t from, std::int32_t to) override { record("moveProcess", from, to); }
    void movePinnedApp(const std::string& from, const std::string& to) override { record("movePinnedApp", from, to); }
    void openApp(const std::string& bundleID) override { record("openApp", bundleID); }
    void unpin(const std::string& bundleID) override { record("unpin", bundleID); }
    // Only the number of entries is logged, not the names or levels.
    void applyPresetLevels(const PresetLevels& l) override { record("applyPresetLevels", l.size()); }
    PresetLevels currentLevels() const override {
        record("currentLevels");
        return levels;
    }
    float gain() const override {
        record("gain");
        return gainValue;
    }
    void setGain(float value) override { record("setGain", value); }
    // An empty id logs as "none".
    void setActivePresetID(std::optional<Uuid> id) override {
        record("setActivePresetID", id ? id->toString() : std::string("none"));
    }
    void savePreset(const std::string& name, const PresetLevels& l, std::optional<float> outputVolume) override {
        // An absent output volume logs as "none"; a present one goes through std::to_string, which
        // prints six decimals, e.g. 0.75f as 0.750000.
        record("savePreset", "[" + name + "]", l.size(), outputVolume ? std::to_string(*outputVolume) : "none");
    }
    void deletePreset(Uuid id) override { record("deletePreset", id.toString()); }

private:
    template <typename... Args>
    void record(const char* name, const Args&... args) const {
        std::ostringstream line;
        // boolalpha makes setMuted log as setMuted(true, 7) rather than setMuted(1, 7); other
        // floats use the stream default, e.g. setGain(1.25).
        line << std::boolalpha << name << "(";
        [[maybe_unused]] const char* sep = "";
        ((line << sep << args, sep = ", "), ...);
        line << ")";
        log.push_back(line.str());
    }
};

}  // namespace tembrel::test
