#include "platform/audio/pipewire/PipeWireGraph.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioTypes.h"

namespace tembrel {
namespace {

GraphNode nodeWith(PropertyMap props) {
    GraphNode node;
    node.id = 40;
    node.props = std::move(props);
    return node;
}

TEST(PipeWireGraph, PidComesFromTheNodeElseItsClientNeverTheSecurityPid) {
    PipeWireGraph graph;
    graph.clients[7] = {{"application.process.id", "321"}, {"pipewire.sec.pid", "99"}};
    graph.clients[8] = {{"pipewire.sec.pid", "99"}};
    struct Case {
        const char* what;
        PropertyMap props;
        std::optional<std::int32_t> pid;
    };
    const Case cases[] = {
        {"node's own", {{"application.process.id", "1234"}, {"client.id", "7"}}, 1234},
        {"client's", {{"client.id", "7"}}, 321},
        {"only a security pid", {{"client.id", "8"}, {"pipewire.sec.pid", "99"}}, std::nullopt},
        {"not a number: the client's", {{"application.process.id", "12x"}, {"client.id", "7"}}, 321},
        {"zero", {{"application.process.id", "0"}}, std::nullopt},
        {"unknown client", {{"client.id", "9"}}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.pidOf(nodeWith(c.props)), c.pid) << c.what;
}

TEST(PipeWireGraph, TransportFromTheNodeElseItsDevice) {
    PipeWireGraph graph;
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
    const Case cases[] = {
        {R"({"name":"speakers"})", "speakers"},
        {R"({ "name": "a \"quoted\" sink" })", "a \"quoted\" sink"},
        {R"({"name": 3})", std::nullopt},
        {R"(["speakers"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(nameFromJSON(c.json), c.name) << c.json;

    for (const std::string name : {"speakers", "quote \" and backslash \\", "line\nbreak"})
        EXPECT_EQ(nameFromJSON(jsonNameObject(name)), name);

    PipeWireGraph graph;
    EXPECT_EQ(graph.defaultSinkName(), std::nullopt);
    graph.metadata[0]["default.audio.sink"] = MetadataEntry{"Spa:String:JSON", R"({"name":"headphones"})"};
    EXPECT_EQ(graph.defaultSinkName(), "headphones");
}

}  // namespace
}  // namespace tembrel
