#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tembrel {

using PropertyMap = std::map<std::string, std::string>;

// A node as the registry and its info events describe it.
struct GraphNode {
    std::uint32_t id = 0;
    std::uint64_t serial = 0;
    PropertyMap props;  // global properties, then those of the info events
    enum class State { other, idle, running } state = State::other;
    std::vector<float> channelVolumes;  // linear, from the Props parameter; empty until known
    bool channelVolumesKnown = false;

    std::string prop(const std::string& key) const;
    std::string name() const { return prop("node.name"); }
    std::string mediaClass() const { return prop("media.class"); }
    bool isSink() const { return mediaClass() == "Audio/Sink"; }
    bool isOutputStream() const { return mediaClass() == "Stream/Output/Audio"; }
    std::optional<std::uint32_t> clientID() const;
    std::optional<std::uint32_t> deviceID() const;
    // Channels from audio.channels, else the entries of audio.position; 0 when unknown.
    std::uint32_t channelCount() const;
};

// One metadata entry of the "default" metadata.
struct MetadataEntry {
    std::string type;
    std::string value;
};

// The mirror of the registry: nodes, clients, devices and the "default"
// metadata. Filled on PipeWire's loop thread and read by everyone under the
// connection's lock. Text entering here is valid UTF-8.
struct PipeWireGraph {
    std::map<std::uint32_t, GraphNode> nodes;
    std::map<std::uint32_t, PropertyMap> clients;  // once their info is in
    // The process of each client that SandboxLookup says must be found in /proc.
    std::map<std::uint32_t, std::int32_t> sandboxedClientPids;
    std::map<std::uint32_t, PropertyMap> devices;
    // link id -> (output node, input node)
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> links;
    std::set<std::uint32_t> activeLinks;  // links that have been active
    // subject id -> key -> entry
    std::map<std::uint32_t, std::map<std::string, MetadataEntry>> metadata;
    bool hasDefaultMetadata = false;
    bool defaultMetadataWritable = false;
    std::uint32_t ownClientID = 0;
    double sampleRate = 48000;

    const GraphNode* node(std::uint32_t id) const;
    const GraphNode* nodeWithName(const std::string& name) const;
    const GraphNode* nodeWithSerial(std::uint64_t serial) const;
    // The process of a node's stream: its client's peer credentials
    // (pipewire.sec.pid), whatever pid the client claims; for a client of the
    // Pulse server, whose peer is that server and which records no pid of its
    // own clients, the claimed application.process.id; for a sandboxed client
    // of the Pulse server or one the portal opened, the process found for its
    // application (sandboxedClientPids). A node made inside the daemon has its
    // own application.process.id.
    std::optional<std::int32_t> pidOf(const GraphNode& node) const;
    bool isOwn(const GraphNode& node) const;
    // A stream of a client of the Pulse server.
    bool isPulseStream(const GraphNode& node) const;
    // The transport code of a sink: from the node's, else its device's, device.api/device.bus.
    std::uint32_t transportOf(const GraphNode& node) const;
    // The name in default.audio.sink / default.configured.audio.sink.
    std::optional<std::string> defaultSinkName() const;
    std::optional<std::string> metadataValue(std::uint32_t subject, const std::string& key) const;
    bool isLinked(std::uint32_t output, std::uint32_t input) const;
    bool hasActiveLinkFrom(std::uint32_t output) const;
    void clear();
};

// A client whose own pids cannot name its process, which is looked up in /proc
// by its Flatpak application instead: a sandboxed client of the Pulse server
// (the pid it claims is the one inside its sandbox), or a client that the
// portal opened (its peer is the portal).
struct SandboxLookup {
    std::string appId;
    std::optional<std::int32_t> innerPid;
};
std::optional<SandboxLookup> sandboxLookupFor(const PropertyMap& client);

// {"name": "<value>"} with the value escaped as a JSON string.
std::string jsonNameObject(const std::string& name);
// The "name" member of a JSON object such as {"name":"speakers"}; nullopt when there is none.
std::optional<std::string> nameFromJSON(const std::string& json);

}  // namespace tembrel
