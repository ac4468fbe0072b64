/*
 * Implements OutputCardCalls by passing each call unchanged to one of two shared stores. Device
 * selection, pinning and nicknames go to the output device store; gain and mute go to the master
 * volume store.
 */
#pragma once

#include <memory>

#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "ui/output/model/OutputCardCalls.h"

namespace tembrel {

// The output card's calls forwarded to the real stores.
class EngineOutputCardCalls : public OutputCardCalls {
public:
    // Both stores must be non-null: every call dereferences its pointer without a check.
    EngineOutputCardCalls(std::shared_ptr<OutputDeviceStore> devices, std::shared_ptr<MasterVolumeStore> master)
        : devices_(std::move(devices)), master_(std::move(master)) {}

    void setSelectedDeviceUID(const std::optional<std::string>& uid) override { devices_->setSelectedDeviceUID(uid); }
    void togglePinnedDefault() override { devices_->togglePinnedDefault(); }
    void setNickname(const std::optional<std::string>& name, const std::string& uid) override {
        devices_->setNickname(name, uid);
    }
    void setGain(float value) override { master_->setGain(value); }
    // The interface's setMuted maps onto the store's setIsMuted.
    void setMuted(bool muted) override { master_->setIsMuted(muted); }

private:
    std::shared_ptr<OutputDeviceStore> devices_;
    std::shared_ptr<MasterVolumeStore> master_;
};

}  // namespace tembrel
