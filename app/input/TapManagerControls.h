/*
 * Declares the narrow interface the shortcut actions use to read and change per-process volumes,
 * and the adapter that forwards it to ProcessTapManager, so the actions can be given any other
 * implementation of it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/taps/AudioProcess.h"
#include "engine/settings/Preset.h"

namespace tembrel {

class ProcessTapManager;

// What the shortcut actions ask of the tap manager.
class TapManagerControls {
public:
    virtual ~TapManagerControls() = default;
    // An empty result makes the shortcut actions show a message instead of acting.
    virtual std::optional<AudioProcess> frontmostProcess() const = 0;
    virtual std::vector<AudioProcess> processes() const = 0;
    virtual void setVolume(std::int32_t pid, float volume) = 0;
    virtual void setMuted(bool muted, std::int32_t pid) = 0;
    virtual void applyPresetLevels(const PresetLevels& levels) = 0;
};

// The program's tap manager behind that interface.
class ProcessTapManagerControls final : public TapManagerControls {
public:
    // Every call dereferences manager_ without a check, so the pointer passed here must not be
    // null.
    explicit ProcessTapManagerControls(std::shared_ptr<ProcessTapManager> manager) : manager_(std::move(manager)) {}

    std::optional<AudioProcess> frontmostProcess() const override;
    std::vector<AudioProcess> processes() const override;
    void setVolume(std::int32_t pid, float volume) override;
    void setMuted(bool muted, std::int32_t pid) override;
    void applyPresetLevels(const PresetLevels& levels) override;

private:
    std::shared_ptr<ProcessTapManager> manager_;
};

}  // namespace tembrel
