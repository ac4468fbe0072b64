// Moves a sink input to a sink through the pulse server, as `pactl move-sink-input` does, but
// stays connected until the server has answered one more request. The pulse server
// acknowledges a move before it has passed it on to PipeWire; pactl disconnects on that
// acknowledgement, and the move can go with its connection (about one move in eight).
//
//   pulse_move <sink input index> <sink name>
#include <pulse/pulseaudio.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Move {
    pa_mainloop* loop = nullptr;
    std::uint32_t input = 0;
    std::string sink;
};

void answered(pa_context*, const pa_server_info*, void* data) {
    pa_mainloop_quit(static_cast<Move*>(data)->loop, 0);
}

void moved(pa_context* context, int success, void* data) {
    auto* move = static_cast<Move*>(data);
    if (!success) {
        std::fprintf(stderr, "pulse_move: %s\n", pa_strerror(pa_context_errno(context)));
        pa_mainloop_quit(move->loop, 1);
        return;
    }
    // Asked only now, so the server reads it in a later turn of its loop than the move.
    pa_operation_unref(pa_context_get_server_info(context, answered, data));
}

void stateChanged(pa_context* context, void* data) {
    auto* move = static_cast<Move*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_operation_unref(pa_context_move_sink_input_by_name(context, move->input, move->sink.c_str(), moved, data));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            std::fprintf(stderr, "pulse_move: no connection: %s\n", pa_strerror(pa_context_errno(context)));
            pa_mainloop_quit(move->loop, 1);
            break;
        default: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pulse_move <sink input index> <sink name>\n");
        return 2;
    }
    // A server that never answers fails the move instead of holding up the test.
    alarm(10);
    Move move;
    move.input = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    move.sink = argv[2];
    move.loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(move.loop), "pulse_move");
    pa_context_set_state_callback(context, stateChanged, &move);
    int result = 1;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0) pa_mainloop_run(move.loop, &result);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(move.loop);
    return result;
}
