/*
 * Builds one application row's display state from an AudioProcess and the current device list.
 * make picks the background, the mute, pin and expand symbols and their help texts, then fills the
 * output picker. The picker has a first entry that follows the target device, then one entry per
 * listed device, then, when the process's own device is unavailable, a trailing disconnected entry
 * that becomes the selection. With sound controls on, make adds a slider line per EQ band and
 * decides whether the reset control shows. deviceName resolves a UID to the row's device label.
 */
#include "ui/mixer/model/AppRowModel.h"

#include "ui/common/model/Percentage.h"

namespace tembrel {

namespace {
constexpr const char* disconnected = "Disconnected device";
}

// A linear search, so the first match wins when UIDs repeat; an empty list gives the disconnected
// text.
std::string deviceName(const std::string& uid, const std::vector<OutputDevice>& devices) {
    for (const OutputDevice& d : devices)
        if (d.uid == uid) return d.name;
    return disconnected;
}

AppRowModel AppRowModel::make(const AudioProcess& p, bool isOpen, const std::vector<OutputDevice>& devices,
                              bool ownDeviceAvailable, bool showSoundControls) {
    AppRowModel m;
    // Pinned outranks open, so a pinned row that is also open gets the accent.
    m.background = p.isPinned ? RowBackground::accent : isOpen ? RowBackground::openTint : RowBackground::clear;
    m.levelText = percentageText(p.volume);
    // Set only when the process has its own device UID; otherwise the label stays empty.
    if (p.outputDeviceUID) m.deviceLabel = deviceName(*p.outputDeviceUID, devices);

    m.muteSymbol = p.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill";
    m.muteHelp = p.isMuted ? "Unmute" : "Mute";
    m.pinSymbol = p.isPinned ? "pin.fill" : "pin";
    m.pinHelp = p.isPinned ? "Unpin" : "Pin to top";
    m.pinEnabled = p.bundleIdentifier.has_value();
    m.expandSymbol = isOpen ? "chevron.up" : "chevron.down";
    m.expandHelp = isOpen ? "Hide options" : "Output device & sound options";

    m.pickerEntries.push_back({"Same as Target device", std::nullopt});
    // 0 selects "Same as Target device" for a process without its own device; -1 means a matching
    // device entry is still being looked for.
    m.selectedEntry = p.outputDeviceUID ? -1 : 0;
    for (const OutputDevice& d : devices) {
        // The index is taken before the push, so it points at the entry pushed on the next line:
        // with devices A and B and the UID of B, B is selected at index 2. Only the first matching
        // device is selected.
        if (m.selectedEntry < 0 && p.outputDeviceUID == d.uid) m.selectedEntry = static_cast<int>(m.pickerEntries.size());
        m.pickerEntries.push_back({d.name, d.uid});
    }
    // Appended after every listed device and overriding any selection made in the loop, so the
    // disconnected entry shows as chosen even when a listed device had the same UID.
    if (p.outputDeviceUID && !ownDeviceAvailable) {
        m.selectedEntry = static_cast<int>(m.pickerEntries.size());
        m.pickerEntries.push_back({disconnected, p.outputDeviceUID});
    }

    if (showSoundControls) {
        const struct {
            EQBand band;
            const char* label;
            float lower;
            float upper;
        } lines[] = {{EQBand::bass, "Bass", -12, 12}, {EQBand::treble, "Treble", -12, 12}, {EQBand::voice, "Voice", 0, 9}};
        for (const auto& l : lines) {
            const float v = bandValue(p.eq, l.band);
            m.bands.push_back({l.band, l.label, l.lower, l.upper, v, bandValueText(v)});
        }
        // A value that is not a number counts as different from 0.
        m.showsReset = !(p.eq.bass == 0) || !(p.eq.treble == 0) || !(p.eq.voice == 0);
    }
    return m;
}

}  // namespace tembrel
