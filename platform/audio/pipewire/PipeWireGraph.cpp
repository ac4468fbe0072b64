/*
 * Answers questions about the registry mirror. It finds nodes by id, name or serial, works out a
 * stream's process from its own and its client's properties, and ranks a sink's transport from its
 * own properties, else its device's. It also queries links and the "default" metadata, and turns
 * sink names into and out of the JSON object that metadata stores. Only clear() changes the
 * mirror; every other method reads its maps. A missing property reads as an empty string, so
 * comparing one with a fixed value just fails.
 */
#include "platform/audio/pipewire/PipeWireGraph.h"

#include <nlohmann/json.hpp>

#include "platform/audio/AudioTypes.h"
#include "platform/core/WholeNumber.h"

namespace tembrel {

namespace {


// An absent key and an empty value give the same result here, so callers cannot tell them apart.
std::string valueOf(const PropertyMap& props, const char* key) {
    auto it = props.find(key);
    return it == props.end() ? std::string() : it->second;
}

bool isPulseClient(const PropertyMap& client) { return valueOf(client, "client.api") == "pipewire-pulse"; }

}  // namespace

std::string GraphNode::prop(const std::string& key) const {
    auto it = props.find(key);
    return it == props.end() ? std::string() : it->second;
}

std::optional<std::uint32_t> GraphNode::clientID() const { return wholeNumber<std::uint32_t>(prop("client.id")); }

std::optional<std::uint32_t> GraphNode::deviceID() const { return wholeNumber<std::uint32_t>(prop("device.id")); }

std::uint32_t GraphNode::channelCount() const {
    // audio.channels is used only when it parses to a positive number; 0 or unparsable text falls
    // through to counting the entries of audio.position.
    if (auto n = wholeNumber<std::uint32_t>(prop("audio.channels")); n && *n > 0) return *n;
    // audio.position reads like "[ FL FR ]" or "FL,FR".
    const std::string position = prop("audio.position");
    // Counts the runs of characters other than space, comma and brackets. "[ FL FR ]" and "FL,FR"
    // both give 2, and an absent position gives 0.
    std::uint32_t count = 0;
    bool inWord = false;
    for (char c : position) {
        const bool word = c != ' ' && c != ',' && c != '[' && c != ']';
        if (word && !inWord) ++count;
        inWord = word;
    }
    return count;
}

const GraphNode* PipeWireGraph::node(std::uint32_t id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

const GraphNode* PipeWireGraph::nodeWithName(const std::string& name) const {
    // This is a linear scan in ascending id order, so with duplicate names the node with the
    // lowest id wins.
    for (const auto& [id, n] : nodes)
        if (n.name() == name) return &n;
    return nullptr;
}

const GraphNode* PipeWireGraph::nodeWithSerial(std::uint64_t serial) const {
    for (const auto& [id, n] : nodes)
        if (n.serial == serial) return &n;
    return nullptr;
}

std::optional<std::int32_t> PipeWireGraph::pidOf(const GraphNode& n) const {
    // A node without a client id was made inside the daemon. A client whose info has not arrived
    // yet gives nullopt.
    const std::optional<std::uint32_t> client = n.clientID();
    if (!client) return processIdIn(n.prop("application.process.id"));
    auto it = clients.find(*client);
    if (it == clients.end()) return std::nullopt;
    const PropertyMap& props = it->second;
    // A sandboxed client gives nullopt until its process has been found and recorded in
    // sandboxedClientPids.
    if (sandboxLookupFor(props)) {
        auto found = sandboxedClientPids.find(*client);
        return found == sandboxedClientPids.end() ? std::nullopt : std::optional<std::int32_t>(found->second);
    }
    if (isPulseClient(props)) {
        if (auto pid = processIdIn(n.prop("application.process.id"))) return pid;
        return processIdIn(valueOf(props, "application.process.id"));
    }
    // For a native client, the peer credential pid wins over the pid the client claims.
    if (auto pid = processIdIn(valueOf(props, "pipewire.sec.pid"))) return pid;
    return processIdIn(valueOf(props, "application.process.id"));
}

std::optional<SandboxLookup> sandboxLookupFor(const PropertyMap& client) {
    const std::string appId = valueOf(client, "pipewire.access.portal.app_id");
    if (appId.empty()) return std::nullopt;
    const std::string access = valueOf(client, "pipewire.access");
    // The pid a sandboxed Pulse client claims is the one inside its sandbox, and it becomes
    // innerPid. A portal client has none.
    if (isPulseClient(client) && access == "flatpak")
        return SandboxLookup{appId, processIdIn(valueOf(client, "application.process.id"))};
    if (!isPulseClient(client) && access == "portal") return SandboxLookup{appId, std::nullopt};
    return std::nullopt;  // a native sandboxed client: its peer credentials name its process
}

bool PipeWireGraph::isOwn(const GraphNode& n) const {
    // While ownClientID is 0 (unknown, or after clear()), no node counts as own.
    return ownClientID != 0 && n.clientID() == ownClientID;
}

std::uint32_t PipeWireGraph::transportOf(const GraphNode& n) const {
    std::string api = n.prop("device.api");
    std::string bus = n.prop("device.bus");
    std::string profile = n.prop("api.bluez5.profile");
    // The device's properties only fill in values that are blank on the node, and the node's own
    // values take precedence. Example: a node with device.api "bluez5" whose device has
    // api.bluez5.profile "bap-sink" gives kTransportBluetoothLE.
    if (auto device = n.deviceID()) {
        if (auto it = devices.find(*device); it != devices.end()) {
            auto get = [&](const char* key) {
                auto p = it->second.find(key);
                return p == it->second.end() ? std::string() : p->second;
            };
            if (api.empty()) api = get("device.api");
            if (bus.empty()) bus = get("device.bus");
            if (profile.empty()) profile = get("api.bluez5.profile");
        }
    }
    // Bluetooth is tested first, so a bluez5 node is never ranked as USB or built-in.
    if (api == "bluez5" || bus == "bluetooth")
        return profile == "bap-sink" ? kTransportBluetoothLE : kTransportBluetooth;
    if (bus == "usb") return kTransportUSB;
    if (bus == "pci" || api == "alsa") return kTransportBuiltIn;
    return 0;  // virtual devices have no transport
}

std::optional<std::string> PipeWireGraph::metadataValue(std::uint32_t subject, const std::string& key) const {
    auto s = metadata.find(subject);
    if (s == metadata.end()) return std::nullopt;
    auto k = s->second.find(key);
    if (k == s->second.end()) return std::nullopt;
    return k->second.value;
}

bool PipeWireGraph::isLinked(std::uint32_t output, std::uint32_t input) const {
    for (const auto& [id, link] : links)
        if (link.first == output && link.second == input) return true;
    return false;
}

bool PipeWireGraph::hasActiveLinkFrom(std::uint32_t output) const {
    // A link id left in activeLinks counts only while the link itself is still in links.
    for (const auto& [id, link] : links)
        if (link.first == output && activeLinks.contains(id)) return true;
    return false;
}

bool PipeWireGraph::isPulseStream(const GraphNode& node) const {
    if (isPulseClient(node.props)) return true;
    const std::optional<std::uint32_t> client = node.clientID();
    const auto it = client ? clients.find(*client) : clients.end();
    return it != clients.end() && isPulseClient(it->second);
}

std::optional<std::string> PipeWireGraph::defaultSinkName() const {
    // Only subject 0's default.audio.sink is read. A value that is not an object with a string
    // "name" gives nullopt.
    if (auto value = metadataValue(0, "default.audio.sink"))
        if (auto name = nameFromJSON(*value)) return name;
    return std::nullopt;
}

// sampleRate is deliberately left as it is.
void PipeWireGraph::clear() {
    nodes.clear();
    links.clear();
    activeLinks.clear();
    clients.clear();
    sandboxedClientPids.clear();
    devices.clear();
    metadata.clear();
    hasDefaultMetadata = false;
    defaultMetadataWritable = false;
    ownClientID = 0;
}

std::string jsonNameObject(const std::string& name) {
    // The output is compact, with no indentation. Invalid UTF-8 is replaced instead of making
    // dump() throw.
    return nlohmann::json{{"name", name}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> nameFromJSON(const std::string& json) {
    // With exceptions turned off, malformed text parses to a discarded value, which is_object()
    // rejects, so this returns nullopt instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    auto it = parsed.find("name");
    if (it == parsed.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace tembrel
