#include "engine/devices/MasterVolumeStore.h"

#include <algorithm>

#include "engine/devices/HardwareServices.h"
#include "engine/settings/Limited.h"

namespace tembrel {

namespace {

// Stored data is outside input: a value that is not a finite float takes the
// default, and one outside 0…1.5 is brought inside.
float storedGain(const Preferences& defaults) {
    return limitedOr(defaults.floatForKey(MasterVolumeStore::gainKey), 0.0f, MasterVolumeStore::maxGain, 1.0f);
}

}  // namespace

MasterVolumeStore::MasterVolumeStore(std::shared_ptr<OutputDeviceStore> outputDeviceStore,
                                     AudioHardware& hardware, Preferences& defaults)
    : realtimeGain_(std::make_shared<RealtimeGain>()),
      outputDeviceStore_(std::move(outputDeviceStore)),
      hardware_(hardware),
      defaults_(defaults),
      reloading_(defaults.whenChangedOutside({gainKey}, [this] { assignGain(storedGain(defaults_)); })) {
    assignGain(storedGain(defaults_));
    writeCell();
}

std::shared_ptr<MasterVolumeStore> MasterVolumeStore::create(std::shared_ptr<OutputDeviceStore> outputDeviceStore,
                                                             AudioHardware& hardware, Preferences& defaults) {
    return std::shared_ptr<MasterVolumeStore>(new MasterVolumeStore(std::move(outputDeviceStore), hardware, defaults));
}

void MasterVolumeStore::writeCell() {
    // relaxed: the cell is one self-contained value (see RealtimeGain).
    realtimeGain_->value.store(isMuted_.value() ? 0.0f : gain_.value(), std::memory_order_relaxed);
}

void MasterVolumeStore::assignGain(float value) {
    gain_ = value;
    writeCell();
}

void MasterVolumeStore::setIsMuted(bool muted) {
    isMuted_ = muted;
    writeCell();
}

void MasterVolumeStore::setGain(float value) {
    setIsMuted(false);
    // Written so that a value that is not a number, or -0, ends as +0 instead of reaching the cell.
    assignGain(value > maxGain ? maxGain : (value > 0.0f ? value : 0.0f));
    defaults_.setFloat(gainKey, gain_.value());
}

bool MasterVolumeStore::hasHardwareVolume() const {
    auto device = outputDeviceStore_ ? outputDeviceStore_->targetDeviceID() : std::nullopt;
    if (!device) return false;
    for (std::uint32_t element : {0u, 1u, 2u})
        if (hasSettableOutputVolume(hardware_, *device, element)) return true;
    return false;
}

void MasterVolumeStore::stepGain(float delta) {
    // The hardware's own volume takes the key when there is one.
    if (hasHardwareVolume()) return;
    setIsMuted(false);
    if (delta > 0)
        assignGain(std::min(gain_.value() + delta, maxGain));
    else
        assignGain(std::max(gain_.value() + delta, 0.0f));
    defaults_.setFloat(gainKey, gain_.value());
}

void MasterVolumeStore::volumeUp() { stepGain(step); }
void MasterVolumeStore::volumeDown() { stepGain(-step); }

}  // namespace tembrel
