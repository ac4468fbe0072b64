#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/taps/AudioProcess.h"
#include "engine/devices/OutputDevice.h"
#include "ui/mixer/model/BandRule.h"

namespace tembrel {

enum class RowBackground { clear, openTint, accent };

struct PickerEntry {
    std::string title;
    std::optional<std::string> uid;  // none: "Same as Target device"

    bool operator==(const PickerEntry&) const = default;
};

struct BandLine {
    EQBand band;
    std::string label;
    float lower;
    float upper;
    float value;
    std::string valueText;
};

// What one row of the application list shows for a process: derived afresh
// from the published state on every update.
struct AppRowModel {
    static constexpr float volumeLower = 0;
    static constexpr float volumeUpper = 2;
    static constexpr float snapThreshold = 0.06f;

    RowBackground background = RowBackground::clear;
    std::string levelText;
    std::optional<std::string> deviceLabel;  // only for a row with its own device
    std::string muteSymbol;
    std::string muteHelp;
    std::string pinSymbol;
    std::string pinHelp;
    bool pinEnabled = true;  // a process without an application id cannot be pinned
    std::string expandSymbol;
    std::string expandHelp;
    std::vector<PickerEntry> pickerEntries;
    int selectedEntry = 0;  // -1: none of the entries
    std::vector<BandLine> bands;  // empty when the sound controls are off
    bool showsReset = false;

    static AppRowModel make(const AudioProcess& p, bool isOpen, const std::vector<OutputDevice>& devices,
                            bool ownDeviceAvailable, bool showSoundControls);
};

// The name of the first listed device with that UID; "Disconnected device" when none has it.
std::string deviceName(const std::string& uid, const std::vector<OutputDevice>& devices);

}  // namespace tembrel
