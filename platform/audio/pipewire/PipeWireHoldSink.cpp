// libpipewire's macros use C casts.
#pragma GCC diagnostic ignored "-Wold-style-cast"

#include "platform/audio/pipewire/PipeWireHoldSink.h"

#include <pipewire/pipewire.h>

namespace tembrel {

// Returns nullptr without a core or when no proxy comes back. The property set is built on the
// heap, passed as a dict for the request, and then freed on both outcomes.
std::unique_ptr<PipeWireHoldSink> PipeWireHoldSink::create(pw_core* core, const std::string& nodeName) {
    if (!core) return nullptr;
    // A null audio sink made through the "adapter" factory, stereo FL/FR. Session and driver
    // priority 0 keep it from being chosen as default or driver, and object.linger false ties its
    // life to the client that made it.
    pw_properties* props = pw_properties_new("factory.name", "support.null-audio-sink", "media.class", "Audio/Sink",
                                             "node.description", "Tembrel", "audio.position", "[ FL FR ]",
                                             "priority.session", "0", "priority.driver", "0", "node.virtual",
                                             "true", "object.linger", "false", nullptr);
    // The node name is set apart from the fixed list because it comes from the caller.
    pw_properties_set(props, "node.name", nodeName.c_str());
    auto* proxy = static_cast<pw_proxy*>(
        pw_core_create_object(core, "adapter", PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, &props->dict, 0));
    pw_properties_free(props);
    if (!proxy) return nullptr;
    return std::unique_ptr<PipeWireHoldSink>(new PipeWireHoldSink(proxy, nodeName));
}

// Destroying the proxy drops the client's object; without linger the sink does not outlive it.
PipeWireHoldSink::~PipeWireHoldSink() { pw_proxy_destroy(proxy_); }

}  // namespace tembrel
