#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/pipewire/PipeWireGraph.h"

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_loop;

namespace tembrel {

// Told about the graph on PipeWire's loop thread, with the connection's lock held.
class PipeWireGraphObserver {
public:
    virtual ~PipeWireGraphObserver() = default;
    // Something in the mirror changed (objects, states, volumes, metadata).
    virtual void graphChanged() = 0;
    // A node's properties are complete (its first info event).
    virtual void nodeReady(std::uint32_t node) = 0;
    // A link from an output node's port to an input node's port appeared.
    virtual void linkAdded(std::uint32_t output, std::uint32_t input) = 0;
    // A link's buffers flow: both ends have taken it in (the first time it is active).
    virtual void linkActive(std::uint32_t output, std::uint32_t input) = 0;
    // An entry of the "default" metadata was set or removed.
    virtual void metadataChanged(std::uint32_t subject, const std::string& key) = 0;
    // The "default" metadata was bound again (the daemon had stopped passing its changes on to
    // us): the mirror holds its entries as they are now, every earlier change of ours in them.
    // metadataChanged() follows for each entry that differs from before.
    virtual void metadataReloaded() = 0;
    // The daemon went away; the core is destroyed right after this returns.
    virtual void connectionLost() = 0;
    // Connected again after a loss, with the mirror filled.
    virtual void connectionRestored() = 0;
    // The delay asked for with checkLater() has passed.
    virtual void checkDue() = 0;
};

// The connection to the PipeWire daemon: its own loop thread, the registry
// mirror, the "default" metadata and the sinks' volumes. A lost connection
// (the daemon restarted) is retried with a growing delay of at most a quarter second.
// A daemon that stops passing the metadata's changes on to us (a client gone while its
// bind was unanswered does that) is found out by a change of ours not echoed, one of ours
// or a probe written when a client goes; the metadata is then bound again, at growing
// intervals while it stays so, and its entries as they are replace the mirror's.
//
// Every member but dataLoopBarrier() needs the lock (PipeWireLock), which is
// the loop thread's own and is held while the observer runs.
class PipeWireConnection {
public:
    // Connects and fills the mirror; nullptr when no daemon answers.
    static std::unique_ptr<PipeWireConnection> open(PipeWireGraphObserver& observer);
    ~PipeWireConnection();
    // Disconnects and stops the loop thread: no observer call runs after this returns.
    // Call without the lock; nothing but destruction may follow.
    void close();
    PipeWireConnection(const PipeWireConnection&) = delete;
    PipeWireConnection& operator=(const PipeWireConnection&) = delete;

    void lock();
    void unlock();

    bool isConnected() const;
    const PipeWireGraph& graph() const { return graph_; }
    pw_core* core() const;
    pw_context* context() const;

    // Sets (or, without a value, removes) an entry of the "default" metadata.
    bool setMetadata(std::uint32_t subject, const std::string& key, const std::string& type,
                     const std::optional<std::string>& value);
    bool setNodeVolumes(std::uint32_t node, const std::vector<float>& volumes);
    // Asks the daemon to destroy a global (a link, say).
    bool destroyGlobal(std::uint32_t id);
    // Calls the observer's checkDue() once, after the delay (a pending call is moved later).
    void checkLater(int delayMs);
    // Waits (lock held, up to the timeout) until the daemon has handled every earlier request.
    bool roundTrip(int timeoutMs = 2000);

    // Returns once a cycle in flight on the data thread has finished. Call without the lock.
    void dataLoopBarrier();

    struct Impl;

private:
    explicit PipeWireConnection(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    PipeWireGraph& graph_;
};

// Holds the connection's lock for a scope.
class PipeWireLock {
public:
    explicit PipeWireLock(PipeWireConnection& connection) : connection_(connection) { connection_.lock(); }
    ~PipeWireLock() { connection_.unlock(); }
    PipeWireLock(const PipeWireLock&) = delete;
    PipeWireLock& operator=(const PipeWireLock&) = delete;

private:
    PipeWireConnection& connection_;
};

// Returns once whatever the loop's thread was running has returned. Call without that loop's lock.
void loopBarrier(pw_loop* loop);

}  // namespace tembrel
