#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/PipeWireDaemon.h"

namespace tembrel::test {

// How a mixer other than ours moves a stream: through the pulse server (as pactl
// move-sink-input does, see PulseMove.cpp), or natively (target.object in the "default" metadata).
enum class Mixer { pulse, native };

// Another mixer, moving one application's playback stream from outside.
class OutsideMixer {
public:
    OutsideMixer(const PipeWireDaemon& daemon, Mixer mixer) : daemon_(daemon), mixer_(mixer) {}

    // Looks up the process's stream (its node, and for the pulse server its sink input); false
    // while it is not listed.
    bool find(pid_t pid) {
        stream_ = nodeOf(pid);
        if (stream_ && mixer_ == Mixer::pulse) stream_ = sinkInputOf(pid, *stream_);
        return stream_.has_value();
    }

    // Moves the stream found to the sink (natively also into a capture stream, named by its
    // description), and returns once the tool has done so.
    void moveTo(const std::string& sink) const {
        if (!stream_) return;
        if (mixer_ == Mixer::pulse) {
            daemon_.run({PULSE_MOVE, *stream_, sink});
            return;
        }
        if (!sinkSerial(sink)) return;
        daemon_.run({"pw-metadata", *stream_, "target.object", *sinkSerial(sink), "Spa:Id"});
    }

private:
    static std::string text(const nlohmann::json& value) {
        if (value.is_string()) return value.get<std::string>();
        if (value.is_number_integer()) return std::to_string(value.get<long long>());
        return {};
    }

    // The sink input the pulse server lists for the node (a native client's too).
    std::optional<std::string> sinkInputOf(pid_t pid, const std::string& node) const {
        const nlohmann::json inputs =
            nlohmann::json::parse(daemon_.run({"pactl", "-f", "json", "list", "sink-inputs"}), nullptr, false);
        if (!inputs.is_array()) return std::nullopt;
        for (const auto& input : inputs) {
            const auto props = input.value("properties", nlohmann::json::object());
            if (text(props.value("object.id", nlohmann::json())) == node ||
                text(props.value("application.process.id", nlohmann::json())) == std::to_string(pid))
                return text(input.value("index", nlohmann::json()));
        }
        return std::nullopt;
    }

    // The stream node of the process: by its own process id, else by its client's.
    std::optional<std::string> nodeOf(pid_t pid) {
        dump_ = nlohmann::json::parse(daemon_.run({"pw-dump"}), nullptr, false);
        if (!dump_.is_array()) return std::nullopt;
        const std::string wanted = std::to_string(pid);
        std::optional<std::string> client;
        for (const auto& object : dump_) {
            if (object.value("type", "") != "PipeWire:Interface:Client") continue;
            const auto props = propsOf(object);
            if (text(props.value("pipewire.sec.pid", nlohmann::json())) == wanted ||
                text(props.value("application.process.id", nlohmann::json())) == wanted)
                client = text(object.value("id", nlohmann::json()));
        }
        for (const auto& object : dump_) {
            const auto props = propsOf(object);
            if (props.value("media.class", "") != "Stream/Output/Audio") continue;
            if (text(props.value("application.process.id", nlohmann::json())) == wanted ||
                (client && text(props.value("client.id", nlohmann::json())) == *client))
                return text(object.value("id", nlohmann::json()));
        }
        return std::nullopt;
    }

    // A sink by its name, or a capture stream (another application's tap, say) by its description.
    std::optional<std::string> sinkSerial(const std::string& target) const {
        for (const auto& object : dump_) {
            const auto props = propsOf(object);
            if (props.value("node.name", "") == target ||
                (props.value("media.class", "") == "Stream/Input/Audio" && props.value("node.description", "") == target))
                return text(props.value("object.serial", nlohmann::json()));
        }
        return std::nullopt;
    }

    static nlohmann::json propsOf(const nlohmann::json& object) {
        if (!object.is_object()) return nlohmann::json::object();
        const auto info = object.value("info", nlohmann::json::object());
        return info.is_object() ? info.value("props", nlohmann::json::object()) : nlohmann::json::object();
    }

    const PipeWireDaemon& daemon_;
    Mixer mixer_;
    std::optional<std::string> stream_;
    nlohmann::json dump_;
};

}  // namespace tembrel::test
