#pragma once

#include <memory>
#include <string>

struct pw_core;
struct pw_proxy;

namespace tembrel {

// A silent sink of ours (a null sink) for the first link of an application's stream that
// must go into a tap: the Pulse server answers a client's new stream only once it is linked
// to a sink, so it cannot go straight into a tap's capture stream; linked here first it is
// answered and heard nowhere, and then moved on. It lives while our client does, or until
// the object goes; it never becomes the default (lowest priority) and is left out of the
// device list.
//
// Made and destroyed with the connection's lock held.
class PipeWireHoldSink {
public:
    static constexpr const char* kNamePrefix = "tembrel.hold.";

    // nullptr when the daemon refuses it.
    static std::unique_ptr<PipeWireHoldSink> create(pw_core* core, const std::string& nodeName);
    ~PipeWireHoldSink();
    PipeWireHoldSink(const PipeWireHoldSink&) = delete;
    PipeWireHoldSink& operator=(const PipeWireHoldSink&) = delete;

    const std::string& name() const { return name_; }

private:
    PipeWireHoldSink(pw_proxy* proxy, std::string name) : proxy_(proxy), name_(std::move(name)) {}
    pw_proxy* proxy_ = nullptr;
    std::string name_;
};

}  // namespace tembrel
