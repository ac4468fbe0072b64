#pragma once

#include <cstdint>

#include "platform/audio/AudioTypes.h"

namespace tembrel {

inline constexpr std::uint32_t kScopeGlobal = fourCC("glob");
inline constexpr std::uint32_t kScopeOutput = fourCC("outp");
inline constexpr std::uint32_t kScopeInput = fourCC("inpt");
inline constexpr std::uint32_t kElementMain = 0;

// Names one property of an object: what (selector), which side (scope) and
// which channel or part (element).
struct PropertyAddress {
    std::uint32_t selector = 0;
    std::uint32_t scope = kScopeGlobal;
    std::uint32_t element = kElementMain;

    bool operator==(const PropertyAddress&) const = default;
};

// Selectors the program uses.
// System object.
inline constexpr std::uint32_t kProcessObjectListProperty = fourCC("prs#");   // object ids
inline constexpr std::uint32_t kTranslatePIDToProcessProperty = fourCC("id2p"); // qualifier: int32 pid
inline constexpr std::uint32_t kDevicesProperty = fourCC("dev#");             // object ids
inline constexpr std::uint32_t kTranslateUIDToDeviceProperty = fourCC("uidd"); // qualifier: UID text
inline constexpr std::uint32_t kDefaultOutputDeviceProperty = fourCC("dOut");
inline constexpr std::uint32_t kDefaultSystemOutputDeviceProperty = fourCC("sOut");
// uint32 flag: the audio server answers. While it does not, the devices last
// seen stay listed (not alive) and nothing can be tapped. A change is also told
// to the device-list ('dev#') listeners.
inline constexpr std::uint32_t kServerIsRunningProperty = fourCC("srun");
// Process objects.
inline constexpr std::uint32_t kProcessPIDProperty = fourCC("ppid");         // int32
inline constexpr std::uint32_t kProcessIsRunningOutputProperty = fourCC("piro"); // uint32 flag
// Devices.
inline constexpr std::uint32_t kStreamConfigurationProperty = fourCC("slay"); // serialized buffer list
inline constexpr std::uint32_t kDeviceUIDProperty = fourCC("uid ");          // text
inline constexpr std::uint32_t kNameProperty = fourCC("lnam");               // text
inline constexpr std::uint32_t kTransportTypeProperty = fourCC("tran");      // uint32 code
inline constexpr std::uint32_t kNominalSampleRateProperty = fourCC("nsrt");  // float64
inline constexpr std::uint32_t kDeviceIsAliveProperty = fourCC("livn");      // uint32 flag
inline constexpr std::uint32_t kVolumeScalarProperty = fourCC("volm");       // float32, output scope

}  // namespace tembrel
