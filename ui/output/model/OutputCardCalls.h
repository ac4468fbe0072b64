#pragma once

#include <optional>
#include <string>

namespace tembrel {

// The store operations the output card calls, one per user action. The
// program forwards them to the output device store and the master volume
// store (EngineOutputCardCalls).
class OutputCardCalls {
public:
    virtual ~OutputCardCalls() = default;

    // Output device store. None selects "Auto".
    virtual void setSelectedDeviceUID(const std::optional<std::string>& uid) = 0;
    virtual void togglePinnedDefault() = 0;
    // The text as typed; the store trims it, and a blank or absent name removes the nickname.
    virtual void setNickname(const std::optional<std::string>& name, const std::string& uid) = 0;

    // Master volume store.
    virtual void setGain(float value) = 0;
    virtual void setMuted(bool muted) = 0;
};

}  // namespace tembrel
