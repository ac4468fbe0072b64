/*
 * Runs the real program against a private PipeWire daemon and inspects the daemon with pw-dump and
 * pw-metadata. placementOf turns a dump into a Placement: it maps each player process to its
 * output stream node through the stream's client, then reads target.object entries in the default
 * metadata and the links leaving those streams. The parameterised test starts three pw-play
 * players in different placements and lets the program take them into its taps. It then ends the
 * program with one of three signals and checks that every player's target entry and sink are as
 * before, and that no target entry is left pointing at a vanished node.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ProgramRun.h"
#include "support/PipeWireDaemon.h"
#include "support/TemporaryDirectory.h"

namespace tembrel {
namespace {

// Gives the program its own home and configuration; the only daemon variable passed on is
// XDG_RUNTIME_DIR, split from its NAME=value entry at the first '='.
std::map<std::string, std::string> programEnvironment(const test::PipeWireDaemon& daemon,
                                                      const test::TemporaryDirectory& home) {
    std::map<std::string, std::string> environment = {{"PATH", "/usr/bin:/bin"},
                                                      {"HOME", home.path().string()},
                                                      {"XDG_CONFIG_HOME", (home.path() / "config").string()}};
    for (const std::string& entry : daemon.environment()) {
        const auto equals = entry.find('=');
        // The program keeps its own configuration; only the daemon's runtime folder is shared.
        if (entry.substr(0, equals) == "XDG_RUNTIME_DIR") environment["XDG_RUNTIME_DIR"] = entry.substr(equals + 1);
    }
    return environment;
}

// What the daemon holds for the players: each one's target.object entry in the
// default metadata, and the sinks its stream is linked to; and the serials of every node.
struct Placement {
    // Every player has an entry; nullopt means no target.object entry names its stream.
    std::map<pid_t, std::optional<std::string>> targets;
    // Lists sink node names, each once, in the order the links appear; a player absent from this
    // map has no link.
    std::map<pid_t, std::vector<std::string>> linkedTo;
    std::map<std::string, std::string> serials;  // serial -> node.name
    std::set<std::string> ids;                    // of the nodes
    std::map<pid_t, int> nodes;                   // each player's stream
    std::map<std::string, std::string> sinkSerials;  // sink node.name -> serial
};

Placement placementOf(const test::PipeWireDaemon& daemon, const std::vector<pid_t>& players) {
    Placement placement;
    // Parsed with exceptions off, so unparsable output gives a discarded value that is not an
    // array, and an empty Placement is returned.
    const nlohmann::json dump = nlohmann::json::parse(daemon.run({"pw-dump"}), nullptr, false);
    // Numbers come as numbers or as text.
    const auto number = [](const nlohmann::json& props, const char* key) {
        const auto it = props.find(key);
        if (it == props.end()) return 0;
        // A missing value or one of another type gives 0; an object.serial of "57" or 57 both give
        // 57, and non-numeric text gives 0 through atoi.
        return it->is_number() ? it->get<int>() : it->is_string() ? std::atoi(it->get<std::string>().c_str()) : 0;
    };
    // streamOf maps stream node id to player pid, clientOf maps stream node id to its client.id,
    // pidOf maps client id to application.process.id, and nameOf maps node id to node.name.
    std::map<int, pid_t> streamOf;
    std::map<int, int> clientOf, pidOf;
    std::map<int, std::string> nameOf;
    if (!dump.is_array()) return placement;
    for (const auto& object : dump) {
        // This first pass needs an info object; the second pass reads metadata from the object's
        // top-level props instead.
        if (!object.is_object() || !object.contains("info") || !object["info"].is_object()) continue;
        const auto props = object["info"].value("props", nlohmann::json::object());
        const std::string type = object.value("type", "");
        const int id = object.value("id", 0);
        if (type == "PipeWire:Interface:Node") {
            const std::string name = props.value("node.name", "");
            nameOf[id] = name;
            placement.ids.insert(std::to_string(id));
            // Serials are keyed as text so they compare directly with the values pw-metadata
            // prints later.
            placement.serials[std::to_string(number(props, "object.serial"))] = name;
            if (props.value("media.class", "") == "Audio/Sink")
                placement.sinkSerials[name] = std::to_string(number(props, "object.serial"));
            // Only output audio streams are tied to a client, so only these can become a player's
            // stream.
            if (props.value("media.class", "") == "Stream/Output/Audio") clientOf[id] = number(props, "client.id");
        }
        if (type == "PipeWire:Interface:Client") pidOf[id] = number(props, "application.process.id");
    }
    // pidOf[client] inserts 0 for a client it has not seen, so such a stream matches a player only
    // if that player's pid were 0.
    for (const auto& [node, client] : clientOf)
        for (pid_t player : players)
            if (pidOf[client] == player) streamOf[node] = player;
    // Filled first so every player is a key even without a metadata entry, which the test's .at()
    // lookups rely on.
    for (pid_t player : players) placement.targets[player] = std::nullopt;
    // Node ids are visited in ascending order, so a player with several streams keeps the one with
    // the highest node id.
    for (const auto& [node, player] : streamOf) placement.nodes[player] = node;
    for (const auto& object : dump) {
        if (!object.is_object()) continue;
        const std::string type = object.value("type", "");
        if (type == "PipeWire:Interface:Metadata" && object.value("props", nlohmann::json::object())
                                                                 .value("metadata.name", "") == "default") {
            for (const auto& entry : object.value("metadata", nlohmann::json::array())) {
                if (entry.value("key", "") != "target.object") continue;
                // The subject is the stream's node id; entries about any other node are skipped.
                const auto stream = streamOf.find(entry.value("subject", 0));
                if (stream == streamOf.end()) continue;
                const auto& value = entry["value"];
                // A value that is not a string is kept as its JSON text.
                placement.targets[stream->second] = value.is_string() ? value.get<std::string>() : value.dump();
            }
        }
        if (type == "PipeWire:Interface:Link" && object.contains("info") && object["info"].is_object()) {
            // Only links leaving a player's stream count; the sink is named through nameOf, where
            // an unseen input id adds an empty name.
            const auto stream = streamOf.find(object["info"].value("output-node-id", 0));
            if (stream == streamOf.end()) continue;
            auto& sinks = placement.linkedTo[stream->second];
            const std::string input = nameOf[object["info"].value("input-node-id", 0)];
            // Links are per port, so a stereo stream has two links to the same sink, and that sink
            // is listed once.
            if (std::find(sinks.begin(), sinks.end(), input) == sinks.end()) sinks.push_back(input);
        }
    }
    return placement;
}

struct EndingSignal {
    const char* name;
    int number;
};

// gtest finds this overload by argument-dependent lookup and prints the parameter by its name in
// failure messages.
void PrintTo(const EndingSignal& s, std::ostream* out) { *out << s.name; }

class ProgramEndingOnPipeWire : public ::testing::TestWithParam<EndingSignal> {};

// Three applications: one that chose the headphones itself (its own target),
// one the user moved there beforehand (an entry in the metadata), one on the
// default. Ended by a signal, the program leaves each where it was, and none of
// its target entries behind, before it exits.
TEST_P(ProgramEndingOnPipeWire, EveryApplicationIsBackWhereItWasBeforeTheProcessEnds) {
    test::PipeWireDaemon daemon;
    test::TemporaryDirectory home;
    // A minute of 440 Hz sine, 16-bit stereo.
    const auto sine = daemon.folder() / "sine.wav";
    {
        std::ofstream out(sine, std::ios::binary);
        // 48000 frames a second for 60 seconds at 4 bytes a frame (two 16-bit channels) gives
        // 2,880,000 frames and 11,520,000 data bytes.
        const std::uint32_t frames = 48000 * 60, bytes = frames * 4;
        // Each helper writes the value's raw bytes in host byte order.
        auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size counts everything after this field: the 36 header bytes that follow
        // ("WAVE", the fmt chunk, the data header) plus the samples.
        u32(36 + bytes);
        out.write("WAVEfmt ", 8);
        // The fmt chunk: size 16, format 1 (PCM), 2 channels, 48000 Hz, 192000 bytes a second,
        // 4-byte frames, 16 bits a sample.
        u32(16);
        u16(1);
        u16(2);
        u32(48000);
        u32(48000 * 4);
        u16(4);
        u16(16);
        out.write("data", 4);
        u32(bytes);
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Amplitude 8000 of 32767; the signed sample is stored as its unsigned bit pattern and
            // written to both channels.
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / 48000.0)));
            u16(v);
            u16(v);
        }
    }
    // One player targets the sink named headphones itself; the other two go to the default sink.
    test::ChildProcess own = daemon.spawn({"pw-play", "--target", "headphones", sine.string()});
    test::ChildProcess moved = daemon.spawn({"pw-play", sine.string()});
    test::ChildProcess plain = daemon.spawn({"pw-play", sine.string()});
    const std::vector<pid_t> players = {own.pid(), moved.pid(), plain.pid()};
    // Retries a check up to 50 times, 100 ms apart (about five seconds), and reports whether it
    // ever held.
    const auto poll = [&](auto done) {
        for (int i = 0; i < 50; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    // All three playing; then the user moves the second to the headphones.
    Placement before;
    ASSERT_TRUE(poll([&] {
        before = placementOf(daemon, players);
        // All three players have at least one link.
        return before.linkedTo.size() == 3;
    }));
    const std::string headphones = before.sinkSerials["headphones"];
    // Sets target.object on the moved player's stream node to the headphones serial, typed Spa:Id,
    // as a user moving that stream would.
    daemon.run({"pw-metadata", std::to_string(before.nodes.at(moved.pid())), "target.object", headphones, "Spa:Id"});
    // The placement expected both before and after the program: two players on headphones, the
    // plain one on speakers, each on exactly one sink.
    const auto onItsOwn = [&](const Placement& p) {
        return p.linkedTo.at(own.pid()) == std::vector<std::string>{"headphones"} &&
               p.linkedTo.at(moved.pid()) == std::vector<std::string>{"headphones"} &&
               p.linkedTo.at(plain.pid()) == std::vector<std::string>{"speakers"};
    };
    ASSERT_TRUE(poll([&] {
        before = placementOf(daemon, players);
        return before.linkedTo.size() == 3 && onItsOwn(before);
    }));

    test::ProgramRun run({}, programEnvironment(daemon, home));
    ASSERT_TRUE(run.waitForLine("Tembrel: started")) << run.all();
    // All three in taps: linked to streams of ours only.
    ASSERT_TRUE(poll([&] {
        const Placement p = placementOf(daemon, players);
        if (p.linkedTo.size() != 3) return false;
        // Every player must be linked to exactly one node whose name starts with tembrel.tap.;
        // rfind at position 0 is a prefix test.
        for (const auto& [pid, inputs] : p.linkedTo)
            if (inputs.size() != 1 || inputs.front().rfind("tembrel.tap.", 0) != 0) return false;
        return true;
    })) << run.all();

    // Timed from the signal to the exit; the time is printed for information, not asserted.
    const auto signalled = std::chrono::steady_clock::now();
    run.signal(GetParam().number);
    EXPECT_EQ(run.wait(), 0) << run.all();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    // At once: the program waited for it.
    const Placement after = placementOf(daemon, players);
    EXPECT_EQ(after.targets.at(own.pid()), std::nullopt);
    // The user's own move survives: the moved stream again targets the headphones serial, while
    // the other two have no entry.
    EXPECT_EQ(after.targets.at(moved.pid()), std::optional<std::string>(headphones));
    EXPECT_EQ(after.targets.at(plain.pid()), std::nullopt);
    // No entry is about, or names, a node that is gone (ours were).
    const std::string metadata = daemon.run({"pw-metadata"});
    std::size_t stale = 0;
    // Scans the text output of pw-metadata for every target.object entry, taking the subject from
    // the id: field on the same line and the value from between the quotes after value:'. An entry
    // is stale when its value is no known node serial or its subject is no known node id.
    for (std::size_t at = metadata.find("key:'target.object'"); at != std::string::npos;
         at = metadata.find("key:'target.object'", at + 1)) {
        // On the first line rfind gives npos, and npos + 1 wraps to 0, the start of the text.
        const std::size_t line = metadata.rfind('\n', at) + 1;
        const std::size_t id = metadata.find("id:", line) + 3;
        const std::string subject = metadata.substr(id, metadata.find(' ', id) - id);
        const std::size_t value = metadata.find("value:'", at) + 7;
        const std::string serial = metadata.substr(value, metadata.find('\'', value) - value);
        if (!after.serials.contains(serial) || !after.ids.contains(subject)) ++stale;
    }
    std::cout << GetParam().name << ": exited after " << took.count() << " ms; target entries of ours left: " << stale
              << "\n";
    EXPECT_EQ(stale, 0u) << metadata;
    // Links may take a moment to settle, so this final check polls.
    EXPECT_TRUE(poll([&] {
        const Placement p = placementOf(daemon, players);
        return p.linkedTo.size() == 3 && onItsOwn(p);
    }));
}

// One instance runs per signal, each named by the signal's name, for example .../SIGTERM.
INSTANTIATE_TEST_SUITE_P(Signals, ProgramEndingOnPipeWire,
                         ::testing::Values(EndingSignal{"SIGTERM", SIGTERM}, EndingSignal{"SIGINT", SIGINT},
                                           EndingSignal{"SIGHUP", SIGHUP}),
                         [](const auto& param) { return std::string(param.param.name); });

// The real program without --demo finds the user's PipeWire daemon (here a
// private one), runs on it, and ends cleanly on SIGTERM.
TEST(ProgramOnPipeWire, RunsOnTheDaemonItFindsAndEndsCleanly) {
    test::PipeWireDaemon daemon;
    test::TemporaryDirectory home;
    std::map<std::string, std::string> environment = {{"PATH", "/usr/bin:/bin"},
                                                      {"HOME", home.path().string()},
                                                      {"XDG_CONFIG_HOME", (home.path() / "config").string()}};
    for (const std::string& entry : daemon.environment()) {
        const auto equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        // The program keeps its own configuration; only the daemon's runtime folder is shared.
        if (name == "XDG_RUNTIME_DIR") environment[name] = entry.substr(equals + 1);
    }
    test::ProgramRun run({}, environment);
    // "playing through PipeWire" must be logged before "started", and "found no PipeWire daemon"
    // must not be logged at all.
    ASSERT_TRUE(run.waitForLine("Tembrel: playing through PipeWire")) << run.all();
    ASSERT_TRUE(run.waitForLine("Tembrel: started")) << run.all();
    EXPECT_EQ(run.all().find("found no PipeWire daemon"), std::string::npos);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), 0) << run.all();
    // Checks only that no tap is left, whatever their number.
    EXPECT_TRUE(run.waitForLine("taps torn down, 0 left")) << run.all();
}

}  // namespace
}  // namespace tembrel
