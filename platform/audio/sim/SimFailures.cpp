/*
 * Holds injected failures for the simulated hardware. For each call kind it keeps a status with a
 * remaining count, which takeCallFailure spends. For each property selector it keeps a status for
 * one object or, under kUnknownObject, for all of them, which lasts until cleared.
 */
#include "platform/audio/sim/SimFailures.h"

namespace tembrel {

void SimFailures::failNext(SimCall call, AudioStatus status, int times) {
    // A zero or negative count, or kAudioOK, removes the entry; otherwise it replaces any earlier
    // one.
    if (times <= 0 || status == kAudioOK) {
        calls_.erase(call);
        return;
    }
    calls_[call] = {status, times};
}

void SimFailures::failProperty(std::uint32_t selector, AudioStatus status, AudioObjectID object) {
    // kAudioOK clears the entry rather than storing success.
    if (status == kAudioOK)
        properties_.erase({selector, object});
    else
        properties_[{selector, object}] = status;
}

void SimFailures::clearProperty(std::uint32_t selector, AudioObjectID object) {
    properties_.erase({selector, object});
}

void SimFailures::clear() {
    calls_.clear();
    properties_.clear();
}

AudioStatus SimFailures::takeCallFailure(SimCall call) {
    auto it = calls_.find(call);
    if (it == calls_.end()) return kAudioOK;
    const AudioStatus status = it->second.first;
    // failNext(c, s, 2) makes the next two calls return s and the third kAudioOK; the entry is
    // erased as its count hits 0.
    if (--it->second.second == 0) calls_.erase(it);
    return status;
}

AudioStatus SimFailures::propertyFailure(AudioObjectID object, std::uint32_t selector) const {
    // An entry for the object wins over the all-objects entry. The key order is selector then
    // object, the reverse of the parameters.
    if (auto it = properties_.find({selector, object}); it != properties_.end()) return it->second;
    if (auto it = properties_.find({selector, kUnknownObject}); it != properties_.end()) return it->second;
    return kAudioOK;
}

}  // namespace tembrel
