#pragma once

#include <cstdint>

namespace tembrel {

// Object ids of the hardware layer. 0 names nothing; the system object is 1.
using AudioObjectID = std::uint32_t;
inline constexpr AudioObjectID kUnknownObject = 0;
inline constexpr AudioObjectID kSystemObject = 1;

// Id of an I/O proc registered on a device; 0 names none.
using AudioDeviceIOProcID = std::uint32_t;
inline constexpr AudioDeviceIOProcID kNoIOProc = 0;

// Result of every hardware call: 0 is success, anything else a failure.
using AudioStatus = std::int32_t;
inline constexpr AudioStatus kAudioOK = 0;
inline constexpr AudioStatus kAudioUnspecifiedError = -1;
inline constexpr AudioStatus kAudioBadObject = -2;          // no such object, or the wrong kind
inline constexpr AudioStatus kAudioUnknownProperty = -3;    // the object has no such property
inline constexpr AudioStatus kAudioBadPropertySize = -4;    // data or qualifier of the wrong size
inline constexpr AudioStatus kAudioNotSettable = -5;        // read-only property
inline constexpr AudioStatus kAudioBadParameter = -6;       // malformed description, unknown id or token
inline constexpr AudioStatus kAudioDeviceUnavailable = -7;  // the device cannot run now

// Four-character codes as the hardware layer spells them: "dOut" -> 0x644F7574.
constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// Transport types reported by 'tran'.
inline constexpr std::uint32_t kTransportBuiltIn = fourCC("bltn");
inline constexpr std::uint32_t kTransportUSB = fourCC("usb ");
inline constexpr std::uint32_t kTransportBluetooth = fourCC("blue");
inline constexpr std::uint32_t kTransportBluetoothLE = fourCC("blea");
inline constexpr std::uint32_t kTransportAggregate = fourCC("grup");

}  // namespace tembrel
