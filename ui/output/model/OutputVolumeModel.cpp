/*
 * Derives the output card's labels, menu, symbols and visibility from one OutputCardState
 * snapshot, and maps menu and rename choices onto OutputCardCalls. Every member is static and
 * reads only its arguments. The target is the explicit selection if any, else the store's resolved
 * device. Rename acts on that target, while the menu label and check marks follow the selection
 * alone.
 */
#include "ui/output/model/OutputVolumeModel.h"

#include <algorithm>

#include "ui/common/model/Percentage.h"
#include "ui/common/model/PlatformTexts.h"
#include "ui/output/model/OpenCount.h"

namespace tembrel {

namespace {
// Linear search by UID; the pointer is into s.devices and valid only while that state lives. It is
// null when the UID is absent or not listed.
const OutputDevice* listed(const OutputCardState& s, const std::optional<std::string>& uid) {
    if (!uid) return nullptr;
    auto it = std::find_if(s.devices.begin(), s.devices.end(), [&](const OutputDevice& d) { return d.uid == *uid; });
    return it == s.devices.end() ? nullptr : &*it;
}
}  // namespace

std::string OutputVolumeModel::caption() { return "Target device"; }
std::string OutputVolumeModel::headerTitle() { return "Output Volume"; }
std::string OutputVolumeModel::autoTitle() { return platformText("Auto (follow macOS)"); }
std::string OutputVolumeModel::disconnectedTitle() { return "Disconnected device"; }
std::string OutputVolumeModel::hintText() {
    return "Set your output device to 100% first \u2014 this slider does the work in software from here, so it needs "
           "full headroom on the hardware side to have anything to work with.";
}
std::string OutputVolumeModel::infoHelp() { return "How the output volume works"; }

std::optional<std::string> OutputVolumeModel::currentTargetUID(const OutputCardState& s) {
    // Selection wins: selected "A" with resolved "B" gives "A"; no selection gives "B", which may
    // itself be none.
    return s.selectedDeviceUID ? s.selectedDeviceUID : s.resolvedTargetUID;
}

std::optional<OutputDevice> OutputVolumeModel::renameTarget(const OutputCardState& s) {
    const OutputDevice* d = listed(s, currentTargetUID(s));
    // Copies the device so the result does not point into the state.
    return d ? std::optional<OutputDevice>(*d) : std::nullopt;
}

std::string OutputVolumeModel::menuLabel(const OutputCardState& s) {
    // A selection whose device is not listed shows the disconnected title rather than a stale or
    // empty name.
    if (!s.selectedDeviceUID) return autoTitle();
    const OutputDevice* d = listed(s, s.selectedDeviceUID);
    return d ? d->name : disconnectedTitle();
}

std::vector<OutputMenuItem> OutputVolumeModel::menuItems(const OutputCardState& s) {
    std::vector<OutputMenuItem> items;
    // Auto comes first and is checked only when nothing is selected; a divider follows, then each
    // device in list order.
    items.push_back({OutputMenuItem::Kind::automatic, autoTitle(), !s.selectedDeviceUID, {}});
    items.push_back({OutputMenuItem::Kind::divider, {}, false, {}});
    for (const OutputDevice& d : s.devices) {
        std::string title = d.name;
        // A device named "Speakers" whose UID is the default becomes "Speakers — Default".
        if (s.defaultDeviceUID == d.uid) title += " \u2014 Default";
        items.push_back({OutputMenuItem::Kind::device, std::move(title), s.selectedDeviceUID == d.uid, d.uid});
    }
    // A rename item appears only when the target is listed. It carries the target's UID, so under
    // Auto it renames the resolved device.
    if (auto target = renameTarget(s)) {
        items.push_back({OutputMenuItem::Kind::divider, {}, false, {}});
        items.push_back({OutputMenuItem::Kind::rename, "Rename \u201c" + target->name + "\u201d\u2026", false, target->uid});
    }
    return items;
}

// Enabled for any target UID, even one whose device is not listed.
bool OutputVolumeModel::pinEnabled(const OutputCardState& s) { return currentTargetUID(s).has_value(); }

std::string OutputVolumeModel::pinSymbol(const OutputCardState& s) {
    return s.targetPinnedAsDefault ? "pin.fill" : "pin";
}

std::string OutputVolumeModel::pinHelp(const OutputCardState& s) {
    return s.targetPinnedAsDefault
               ? "Default device \u2014 Tembrel falls back to this whenever it can't tell which device to use. Click to "
                 "unpin."
               : "Set as default device \u2014 Tembrel falls back to this whenever it can't tell which device to use.";
}

std::string OutputVolumeModel::percentage(const OutputCardState& s) { return percentageText(s.gain); }

std::string OutputVolumeModel::muteSymbol(const OutputCardState& s) {
    return s.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill";
}

// With hintOpenings 3, counts 0 to 2 hide the info button; from 3 on it appears.
bool OutputVolumeModel::showsInfoButton(const OutputCardState& s) { return s.openCount >= OpenCount::hintOpenings; }

bool OutputVolumeModel::showsHint(const OutputCardState& s) {
    // Below 3 openings the hint always shows; from 3 on only while showingHint is set.
    return s.openCount < OpenCount::hintOpenings || s.showingHint;
}

std::string OutputVolumeModel::infoSymbol(const OutputCardState& s) {
    return s.showingHint ? "info.circle.fill" : "info.circle";
}

OutputVolumeModel::RenamePrompt OutputVolumeModel::renamePrompt(const OutputDevice& device) {
    RenamePrompt p;
    p.title = "Rename Device";
    p.message = "Give \u201c" + device.systemName +
                "\u201d a name that means something to you. This only changes how it appears in Tembrel.";
    // A nickname counts as set when the shown name differs from the system name. Only then is it
    // prefilled and a reset offered; otherwise initialText stays empty and resetTitle absent.
    const bool hasNickname = device.name != device.systemName;
    if (hasNickname) {
        p.initialText = device.name;
        p.resetTitle = "Use original name";
    }
    p.placeholder = device.systemName;
    p.saveTitle = "Save";
    return p;
}

void OutputVolumeModel::applyRename(OutputCardCalls& calls, const std::string& uid, const ThemedPromptResult& result) {
    switch (result.kind) {
        case ThemedPromptResult::Kind::save: calls.setNickname(result.text, uid); break;
        case ThemedPromptResult::Kind::reset: calls.setNickname(std::nullopt, uid); break;
        case ThemedPromptResult::Kind::cancel: break;
    }
}

void OutputVolumeModel::choose(OutputCardCalls& calls, const OutputMenuItem& item) {
    switch (item.kind) {
        case OutputMenuItem::Kind::automatic: calls.setSelectedDeviceUID(std::nullopt); break;
        case OutputMenuItem::Kind::device: calls.setSelectedDeviceUID(item.uid); break;
        // Divider and rename items change no selection.
        case OutputMenuItem::Kind::divider:
        case OutputMenuItem::Kind::rename: break;
    }
}

}  // namespace tembrel
