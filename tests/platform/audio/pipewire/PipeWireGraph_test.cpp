/*
 * Checks PipeWireGraph's lookups against hand-built property maps, with no daemon involved. The
 * lookups are a node's pid from its own and its client's properties, its transport from itself or
 * its device, its channel count, and the default sink name read from metadata JSON. Each test
 * fills the graph's tables (clients, devices, sandboxedClientPids, metadata) directly, builds
 * nodes with nodeWith and runs a table of cases, streaming each case's label so a failure names
 * it.
 */
#include "platform/audio/pipewire/PipeWireGraph.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioTypes.h"

namespace tembrel {
namespace {

// Every node gets the same id, 40, so each result depends on the properties alone.
GraphNode nodeWith(PropertyMap props) {
    GraphNode node;
    node.id = 40;
    node.props = std::move(props);
    return node;
}

// The kernel's peer credentials name a native client's process, whatever it claims; a
// client of the Pulse server has only its claim (its peer is the server); a sandboxed
// one of the Pulse server, or one the portal opened, is the process found for its application.
TEST(PipeWireGraph, PidComesFromThePeerCredentialsUnlessTheyNameAServerOrPortal) {
    PipeWireGraph graph;
    // Client 7 is native: its pipewire.sec.pid of 99 beats both its own claim of 321 and a node's
    // claim of 1234 in the cases below.
    graph.clients[7] = {{"application.process.id", "321"}, {"pipewire.sec.pid", "99"}};
    graph.clients[8] = {{"pipewire.sec.pid", "99"}, {"pipewire.access", "flatpak"},
                        {"pipewire.access.portal.app_id", "org.example.Native"}};
    // The client.api of pipewire-pulse makes sec.pid 50 the pulse server's, so it is ignored: the
    // node's claim (1234) comes first, else the client's (321).
    graph.clients[9] = {
        {"application.process.id", "321"}, {"pipewire.sec.pid", "50"}, {"client.api", "pipewire-pulse"}};
    graph.clients[10] = {{"application.process.id", "2"},
                         {"pipewire.sec.pid", "50"},
                         {"client.api", "pipewire-pulse"},
                         {"pipewire.access", "flatpak"},
                         {"pipewire.access.portal.app_id", "org.example.Sandboxed"}};
    // The portal client has no claim and no found pid, so its node resolves to nullopt.
    graph.clients[11] = {{"pipewire.sec.pid", "60"}, {"pipewire.access", "portal"},
                         {"pipewire.access.portal.app_id", "org.example.Portal"}};
    // With no credentials at all, the client's claim of 321 is used.
    graph.clients[12] = {{"application.process.id", "321"}};
    // The pid found for client 10's application; its node resolves to 4711, not to the claimed 2.
    graph.sandboxedClientPids[10] = 4711;
    struct Case {
        const char* what;
        PropertyMap props;
        std::optional<std::int32_t> pid;
    };
    // A node with no client.id keeps its own claim (77); a claim of 0 gives nullopt; client.id 13
    // names no client yet, so even a node claim gives nullopt.
    const Case cases[] = {
        {"native, a claim on the node", {{"application.process.id", "1234"}, {"client.id", "7"}}, 99},
        {"native, the client's claim", {{"client.id", "7"}}, 99},
        {"native in a sandbox", {{"application.process.id", "2"}, {"client.id", "8"}}, 99},
        {"pulse, the node's claim", {{"application.process.id", "1234"}, {"client.id", "9"}}, 1234},
        {"pulse, the client's claim", {{"client.id", "9"}}, 321},
        {"pulse in a sandbox: found", {{"application.process.id", "2"}, {"client.id", "10"}}, 4711},
        {"portal: not found", {{"client.id", "11"}}, std::nullopt},
        {"no credentials: the claim", {{"client.id", "12"}}, 321},
        {"made in the daemon", {{"application.process.id", "77"}}, 77},
        {"zero", {{"application.process.id", "0"}}, std::nullopt},
        {"client not in yet", {{"application.process.id", "1234"}, {"client.id", "13"}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.pidOf(nodeWith(c.props)), c.pid) << c.what;
    // The inner pid is client 10's claim of 2; client 11 makes no claim, so its inner pid is
    // empty.
    EXPECT_EQ(sandboxLookupFor(graph.clients[10])->innerPid, 2);
    EXPECT_EQ(sandboxLookupFor(graph.clients[11])->innerPid, std::nullopt);
}

TEST(PipeWireGraph, TransportFromTheNodeElseItsDevice) {
    PipeWireGraph graph;
    // Device 3's bap-sink profile makes it Bluetooth LE, while a node naming bluez5 itself is
    // plain Bluetooth.
    graph.devices[3] = {{"device.api", "bluez5"}, {"api.bluez5.profile", "bap-sink"}};
    graph.devices[4] = {{"device.api", "alsa"}, {"device.bus", "usb"}};
    graph.devices[5] = {{"device.api", "alsa"}, {"device.bus", "pci"}};
    struct Case {
        const char* what;
        PropertyMap props;
        std::uint32_t transport;
    };
    const Case cases[] = {
        {"bluetooth node", {{"device.api", "bluez5"}, {"device.bus", "bluetooth"}}, kTransportBluetooth},
        {"bluetooth LE device", {{"device.id", "3"}}, kTransportBluetoothLE},
        {"usb device", {{"device.id", "4"}}, kTransportUSB},
        {"pci device", {{"device.id", "5"}}, kTransportBuiltIn},
        {"virtual sink", {{"factory.name", "support.null-audio-sink"}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.transportOf(nodeWith(c.props)), c.transport) << c.what;
}

TEST(PipeWireGraph, ChannelsFromTheCountElseThePositions) {
    struct Case {
        PropertyMap props;
        std::uint32_t channels;
    };
    // An explicit count wins over positions (6, not 2); positions are counted bracketed and
    // space-separated or comma-separated; an unparsable count with no positions, or no properties,
    // gives 0.
    const Case cases[] = {
        {{{"audio.channels", "6"}, {"audio.position", "FL,FR"}}, 6},
        {{{"audio.position", "[ FL FR ]"}}, 2},
        {{{"audio.position", "FL,FR,FC,LFE"}}, 4},
        {{{"audio.channels", "x"}}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(nodeWith(c.props).channelCount(), c.channels);
}

TEST(PipeWireGraph, DefaultSinkNameIsReadFromJSONAndWrittenEscaped) {
    struct Case {
        const char* json;
        std::optional<std::string> name;
    };
    // Only an object whose name is a string yields a name, with escaped quotes undone; a number,
    // an array, non-JSON or empty text give nullopt.
    const Case cases[] = {
        {R"({"name":"speakers"})", "speakers"},
        {R"({ "name": "a \"quoted\" sink" })", "a \"quoted\" sink"},
        {R"({"name": 3})", std::nullopt},
        {R"(["speakers"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFromJSON(c.json), c.name) << c.json;

    // jsonNameObject must escape quotes, backslashes and line breaks for the round trip to return
    // the same name.
    for (const std::string name : {"speakers", "quote \" and backslash \\", "line\nbreak"})
        EXPECT_EQ(nameFromJSON(jsonNameObject(name)), name);

    PipeWireGraph graph;
    EXPECT_EQ(graph.defaultSinkName(), std::nullopt);
    // defaultSinkName reads metadata object 0's default.audio.sink entry; the empty graph above
    // gives nullopt.
    graph.metadata[0]["default.audio.sink"] = MetadataEntry{"Spa:String:JSON", R"({"name":"headphones"})"};
    EXPECT_EQ(graph.defaultSinkName(), "headphones");
}

}  // namespace
}  // namespace tembrel
