#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/devices/OutputDevice.h"
#include "ui/common/model/ThemedPromptResult.h"
#include "ui/output/model/OutputCardCalls.h"

namespace tembrel {

// What the output card reads from its stores, at one moment.
struct OutputCardState {
    std::vector<OutputDevice> devices;
    std::optional<std::string> selectedDeviceUID;
    std::optional<std::string> defaultDeviceUID;
    // The UID of the device the store resolves as target; none when there is
    // no such device or its UID cannot be read.
    std::optional<std::string> resolvedTargetUID;
    bool targetPinnedAsDefault = false;
    float gain = 1.0f;
    bool isMuted = false;
    std::int64_t openCount = 0;
    bool showingHint = false;
};

struct OutputMenuItem {
    enum class Kind { automatic, divider, device, rename };
    Kind kind;
    std::string title;
    bool checked = false;
    std::string uid;  // the device's, for device items
};

// The output card's derived values and what its controls call.
struct OutputVolumeModel {
    static constexpr float snapThreshold = 0.06f;
    static constexpr float lowerGain = 0.0f;
    static constexpr float upperGain = 1.5f;

    static std::string caption();
    static std::string headerTitle();
    static std::string autoTitle();
    static std::string disconnectedTitle();
    static std::string hintText();
    static std::string infoHelp();

    // The selection when there is one, else the resolved target's UID.
    static std::optional<std::string> currentTargetUID(const OutputCardState& s);
    // The listed device with the current target UID; none when it is not listed.
    static std::optional<OutputDevice> renameTarget(const OutputCardState& s);

    static std::string menuLabel(const OutputCardState& s);
    static std::vector<OutputMenuItem> menuItems(const OutputCardState& s);

    static bool pinEnabled(const OutputCardState& s);
    static std::string pinSymbol(const OutputCardState& s);
    static std::string pinHelp(const OutputCardState& s);

    static std::string percentage(const OutputCardState& s);
    static std::string muteSymbol(const OutputCardState& s);

    static bool showsInfoButton(const OutputCardState& s);
    static bool showsHint(const OutputCardState& s);
    static std::string infoSymbol(const OutputCardState& s);

    // What the rename prompt is asked for a device.
    struct RenamePrompt {
        std::string title;
        std::string message;
        std::string initialText;
        std::string placeholder;
        std::string saveTitle;
        std::optional<std::string> resetTitle;
        bool operator==(const RenamePrompt&) const = default;
    };
    static RenamePrompt renamePrompt(const OutputDevice& device);
    // Save passes the text as typed; reset removes the nickname; cancel does nothing.
    static void applyRename(OutputCardCalls& calls, const std::string& uid, const ThemedPromptResult& result);

    // A menu item chosen: "Auto" selects none, a device its UID.
    static void choose(OutputCardCalls& calls, const OutputMenuItem& item);
};

}  // namespace tembrel
