// libpipewire's macros and SPA's headers use C casts and partial initializers.
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wpedantic"

#include "platform/audio/pipewire/PipeWireConnection.h"
#include "platform/audio/pipewire/SandboxedProcess.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/props.h>
#include <spa/pod/builder.h>
#include <spa/pod/iter.h>
#include <spa/utils/dict.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace tembrel {

namespace {

constexpr int kMaxChannels = 64;
// A failed attempt costs a refused connect on a local socket: trying four times a
// second is nothing, and a daemon that is back is noticed at once whatever the outage.
constexpr long kFirstRetryNs = 50'000'000;  // 50 ms
constexpr long kLastRetryNs = 250'000'000;  // 250 ms
constexpr long kAttemptNs = 2'000'000'000;   // time for one attempt's round trips
constexpr std::int64_t kMetadataCheckNs = 1'000'000'000;  // time for the session manager to name a default sink
constexpr int kDefaultRebinds = 5;
// The daemon echoes every change of the "default" metadata to the clients bound to it, the one
// that made it too. A change of ours not echoed within this bound means it has stopped passing
// changes on to us.
constexpr std::int64_t kEchoBoundNs = 2'000'000'000;
// While it stays so, we look again after this, twice as long each time up to the last: a bind
// costs the other clients the changes made while the session manager answers it.
constexpr std::int64_t kFirstRecheckNs = 1'000'000'000;
constexpr std::int64_t kLastRecheckNs = 16'000'000'000;
// The key of ours written to find out whether the daemon passes changes on (on our own client:
// the daemon removes it when we go).
constexpr const char* kProbeKey = "tembrel.heard";

PropertyMap propsOf(const spa_dict* dict) {
    PropertyMap map;
    if (!dict) return map;
    const spa_dict_item* item;
    spa_dict_for_each(item, dict) {
        if (item->key && item->value) map[makeValidUtf8(item->key)] = makeValidUtf8(item->value);
    }
    return map;
}

void mergeInto(PropertyMap& into, const PropertyMap& from) {
    for (const auto& [k, v] : from) into[k] = v;
}

}  // namespace

struct PipeWireConnection::Impl {
    enum class Kind { node, client, device, link, metadata };

    struct Bound {
        Impl* owner = nullptr;
        Kind kind = Kind::node;
        std::uint32_t id = 0;
        pw_proxy* proxy = nullptr;
        spa_hook objectListener{};
        bool infoSeen = false;
    };

    PipeWireGraphObserver& observer;
    PipeWireGraph graph;
    pw_thread_loop* threadLoop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    std::map<std::uint32_t, std::unique_ptr<Bound>> bound;
    pw_metadata* metadata = nullptr;
    spa_source* retryTimer = nullptr;
    spa_source* checkTimer = nullptr;
    spa_source* metadataTimer = nullptr;
    std::uint32_t metadataID = 0;
    // How the binding of the "default" metadata stands, from its bind on.
    struct MetadataWatch {
        // The round trip after the bind: it ends once the session manager has answered the
        // bind (the daemon holds our requests until then). A binding is never dropped before:
        // the daemon would then pass no change on to anyone bound before, for good.
        int sync = -1;
        bool answered = false;
        std::optional<std::int64_t> defaultCheckAt;  // look for a default sink then
        int defaultRebinds = 0;                      // for a missing default sink
        // Bound again: the entries as they are, collected until the bind is answered, replace the mirror's.
        bool reloading = false;
        std::map<std::uint32_t, std::map<std::string, MetadataEntry>> reloaded;
        // Changes of ours the daemon has not echoed yet, and by when it must.
        std::map<std::pair<std::uint32_t, std::string>, std::int64_t> echoes;
        std::optional<std::int64_t> lastProbeAt;
        std::optional<std::int64_t> recheckAt;     // while the daemon passes nothing on: look again then
        std::optional<std::int64_t> nextRebindAt;  // no bind again before
        std::int64_t recheckNs = kFirstRecheckNs;
        bool rebindWanted = false;
        bool deafSaid = false;
    };
    MetadataWatch watch;
    std::uint64_t probes = 0;
    long retryDelayNs = kFirstRetryNs;
    bool connected = false;  // the mirror is complete
    bool lost = false;       // waiting to reconnect
    bool closed = false;     // disconnected for good, the loop thread stopped
    int pendingSync = -1;
    int lastDone = -1;
    bool globalsIn = false;  // the first round trip after connecting is done

    explicit Impl(PipeWireGraphObserver& o) : observer(o) {}

    // --- connecting ---

    bool connectCore() {
        pw_properties* props = pw_properties_new(PW_KEY_APP_NAME, "Tembrel", nullptr);
        core = pw_context_connect(context, props, 0);
        if (!core) return false;
        static const pw_core_events coreEvents = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.info = &Impl::onCoreInfo;
            e.done = &Impl::onCoreDone;
            e.error = &Impl::onCoreError;
            return e;
        }();
        pw_core_add_listener(core, &coreListener, &coreEvents, this);
        registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        static const pw_registry_events registryEvents = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = &Impl::onGlobal;
            e.global_remove = &Impl::onGlobalRemove;
            return e;
        }();
        pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
        // Two round trips: the first brings the globals, the second the info of what was bound.
        globalsIn = false;
        lastDone = -1;
        pendingSync = pw_core_sync(core, PW_ID_CORE, 0);
        return true;
    }

    void disconnectCore() {
        for (auto& [id, b] : bound) {
            spa_hook_remove(&b->objectListener);
            pw_proxy_destroy(b->proxy);
        }
        bound.clear();
        metadata = nullptr;
        forgetMetadataState();
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
            registry = nullptr;
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
            core = nullptr;
        }
        graph.clear();
        connected = false;
    }

    void armRetry(long delayNs) {
        timespec value{delayNs / 1'000'000'000, delayNs % 1'000'000'000};
        pw_loop_update_timer(pw_thread_loop_get_loop(threadLoop), retryTimer, &value, nullptr, false);
    }

    // Runs after a loss, and again after each attempt: a connection that does not
    // become complete in time (say, to a daemon that was just going away) is dropped
    // and tried again later.
    static void onRetryTimer(void* data, std::uint64_t) {
        auto* self = static_cast<Impl*>(data);
        if (!self->lost) return;
        if (self->core) {
            const bool wasComplete = self->connected;
            if (wasComplete) self->observer.connectionLost();
            self->disconnectCore();
            if (wasComplete) self->observer.graphChanged();
        }
        if (self->connectCore()) {
            self->armRetry(kAttemptNs);
            return;  // the rest follows the round trips
        }
        self->armRetry(self->retryDelayNs);
        self->retryDelayNs = std::min(self->retryDelayNs * 2, kLastRetryNs);
    }

    std::int64_t now() const {
        timespec ts{};
        spa_system_clock_gettime(pw_thread_loop_get_loop(threadLoop)->system, CLOCK_MONOTONIC, &ts);
        return SPA_TIMESPEC_TO_NSEC(&ts);
    }

    void forgetMetadataState() {
        watch = MetadataWatch{};
        if (metadataTimer)
            pw_loop_update_timer(pw_thread_loop_get_loop(threadLoop), metadataTimer, nullptr, nullptr, false);
    }

    // The metadata timer runs at the earliest of what is due.
    void armMetadataTimer() {
        std::optional<std::int64_t> at = watch.defaultCheckAt;
        const auto earlier = [&](std::int64_t t) {
            if (!at || t < *at) at = t;
        };
        // Until the binding is answered nothing is judged (then the echoes are given their time anew).
        if (watch.answered && !watch.reloading) {
            for (const auto& [entry, due] : watch.echoes) earlier(due);
            if (watch.recheckAt) earlier(*watch.recheckAt);
        }
        timespec value{};
        if (at) {
            const std::int64_t t = std::max<std::int64_t>(*at, 1);
            value = timespec{static_cast<time_t>(t / 1'000'000'000), static_cast<long>(t % 1'000'000'000)};
        }
        pw_loop_update_timer(pw_thread_loop_get_loop(threadLoop), metadataTimer, at ? &value : nullptr, nullptr, true);
    }

    bool bindDefaultMetadata(std::uint32_t id) {
        Bound* b = bind(id, Kind::metadata, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA);
        if (!b) return false;
        metadata = reinterpret_cast<pw_metadata*>(b->proxy);
        metadataID = id;
        watch.answered = false;
        watch.sync = pw_core_sync(core, PW_ID_CORE, 0);
        return true;
    }

    void metadataAnswer() {
        watch.answered = true;
        const std::int64_t t = now();
        // Changes sent while the bind waited reach the session manager only now.
        for (auto& [entry, due] : watch.echoes) due = t + kEchoBoundNs;
        if (watch.reloading) finishReload();
        // Seen after a daemon restart: the "default" metadata, bound as it appeared, never
        // delivered its entries although they were set. No default sink a second after: look again.
        if (!graph.defaultSinkName()) watch.defaultCheckAt = t + kMetadataCheckNs;
        if (watch.rebindWanted) rebind(nullptr);
        armMetadataTimer();
    }

    // The entries collected by the new binding are the whole truth: the observer hears of
    // every entry that differs from the mirror's.
    void finishReload() {
        watch.reloading = false;
        std::map<std::uint32_t, std::map<std::string, MetadataEntry>> before = std::move(graph.metadata);
        graph.metadata = std::move(watch.reloaded);
        watch.reloaded.clear();
        std::set<std::pair<std::uint32_t, std::string>> changed;
        const auto compare = [&](const auto& from, const auto& to) {
            for (const auto& [subject, keys] : from) {
                const auto other = to.find(subject);
                for (const auto& [key, entry] : keys) {
                    const MetadataEntry* there = nullptr;
                    if (other != to.end())
                        if (auto k = other->second.find(key); k != other->second.end()) there = &k->second;
                    if (!there || there->type != entry.type || there->value != entry.value)
                        changed.emplace(subject, key);
                }
            }
        };
        compare(before, graph.metadata);
        compare(graph.metadata, before);
        observer.metadataReloaded();
        for (const auto& [subject, key] : changed) observer.metadataChanged(subject, key);
        observer.graphChanged();
    }

    // Binds the metadata again, once the binding we have is answered, and not sooner after the
    // last time than the growing interval (then a look again at its end decides); the reason is
    // said once while the daemon passes nothing on.
    void rebind(const char* reason) {
        if (!metadata || !connected || lost) return;
        if (reason && !watch.deafSaid) {
            logLine(std::string("PipeWire: ") + reason + "; binding it again");
            watch.deafSaid = true;
        }
        if (!watch.answered || watch.reloading) {
            watch.rebindWanted = true;
            return;
        }
        watch.rebindWanted = false;
        const std::int64_t t = now();
        if (watch.nextRebindAt && t < *watch.nextRebindAt) {
            if (!watch.recheckAt || *watch.recheckAt > *watch.nextRebindAt) watch.recheckAt = watch.nextRebindAt;
            return;
        }
        watch.defaultCheckAt.reset();
        watch.echoes.clear();
        const std::uint32_t id = metadataID;
        if (auto it = bound.find(id); it != bound.end()) {
            spa_hook_remove(&it->second->objectListener);
            pw_proxy_destroy(it->second->proxy);
            bound.erase(it);
        }
        metadata = nullptr;
        watch.reloading = true;
        watch.reloaded.clear();
        bindDefaultMetadata(id);
        watch.recheckAt = t + watch.recheckNs;
        watch.nextRebindAt = watch.recheckAt;
        watch.recheckNs = std::min(watch.recheckNs * 2, kLastRecheckNs);
    }

    // Writes a key of ours that the daemon must echo; one at a time, at most one per echo bound
    // (a later one waits, and is dropped if anything is heard meanwhile).
    void probe() {
        if (!metadata || !watch.answered || watch.reloading) return;
        const std::pair<std::uint32_t, std::string> entry{graph.ownClientID, kProbeKey};
        if (watch.echoes.contains(entry)) return;  // one on its way
        const std::int64_t t = now();
        if (watch.lastProbeAt && t < *watch.lastProbeAt + kEchoBoundNs) {
            const std::int64_t next = *watch.lastProbeAt + kEchoBoundNs;
            if (!watch.recheckAt || *watch.recheckAt > next) watch.recheckAt = next;
            armMetadataTimer();
            return;
        }
        watch.lastProbeAt = t;
        const std::string value = std::to_string(++probes);
        pw_metadata_set_property(metadata, graph.ownClientID, kProbeKey, "", value.c_str());
        watch.echoes[entry] = t + kEchoBoundNs;
        armMetadataTimer();
    }

    // A change of ours echoed, or another's heard, while the binding is answered: the daemon passes
    // changes on.
    void heard(std::uint32_t subject, const char* key) {
        if (key)
            watch.echoes.erase({subject, key});
        else
            std::erase_if(watch.echoes, [&](const auto& e) { return e.first.first == subject; });
        if (!watch.answered || watch.reloading) return;
        watch.recheckAt.reset();
        watch.nextRebindAt.reset();
        watch.recheckNs = kFirstRecheckNs;
        watch.deafSaid = false;
    }

    static void onMetadataTimer(void* data, std::uint64_t) {
        auto* self = static_cast<Impl*>(data);
        if (!self->connected || self->lost || !self->metadata) return;
        const std::int64_t t = self->now();
        const bool judged = self->watch.answered && !self->watch.reloading;
        if (judged && self->watch.recheckAt && *self->watch.recheckAt <= t) {
            self->watch.recheckAt.reset();
            self->probe();
        }
        const bool overdue = std::any_of(self->watch.echoes.begin(), self->watch.echoes.end(),
                                         [&](const auto& e) { return e.second <= t; });
        if (judged && overdue) {
            self->watch.echoes.clear();
            self->rebind("the daemon did not echo a change of the \"default\" metadata");
        } else if (self->watch.defaultCheckAt && *self->watch.defaultCheckAt <= t) {
            self->watch.defaultCheckAt.reset();
            const bool hasSink = std::any_of(self->graph.nodes.begin(), self->graph.nodes.end(),
                                             [](const auto& entry) { return entry.second.isSink(); });
            if (hasSink && !self->graph.defaultSinkName() && self->watch.defaultRebinds++ < kDefaultRebinds)
                self->rebind("no default sink in the \"default\" metadata yet");
        }
        self->armMetadataTimer();
    }

    static void onCheckTimer(void* data, std::uint64_t) {
        auto* self = static_cast<Impl*>(data);
        if (self->connected && !self->lost) self->observer.checkDue();
    }

    // --- core events ---

    static void onCoreInfo(void* data, const pw_core_info* info) {
        auto* self = static_cast<Impl*>(data);
        if (!info || !info->props) return;
        if (const char* rate = spa_dict_lookup(info->props, "default.clock.rate")) {
            const double r = std::atof(rate);
            if (r > 0) self->graph.sampleRate = r;
        }
    }

    static void onCoreDone(void* data, std::uint32_t id, int seq) {
        auto* self = static_cast<Impl*>(data);
        if (id != PW_ID_CORE) return;
        self->lastDone = seq;
        if (self->metadata && !self->watch.answered && self->watch.sync >= 0 && seq >= self->watch.sync)
            self->metadataAnswer();
        if (seq == self->pendingSync) {
            if (!self->connected && !self->globalsIn) {
                self->globalsIn = true;
                // The globals are in; one more trip for the info of the bound objects.
                self->graph.ownClientID =
                    pw_proxy_get_bound_id(reinterpret_cast<pw_proxy*>(pw_core_get_client(self->core)));
                self->pendingSync = pw_core_sync(self->core, PW_ID_CORE, 0);
            } else if (!self->connected) {
                self->connected = true;
                self->retryDelayNs = kFirstRetryNs;
                if (self->lost) {
                    self->lost = false;
                    logLine("PipeWire: connected again");
                    self->observer.connectionRestored();
                }
                self->observer.graphChanged();
            }
        }
        pw_thread_loop_signal(self->threadLoop, false);
    }

    static void onCoreError(void* data, std::uint32_t id, int, int res, const char* message) {
        auto* self = static_cast<Impl*>(data);
        if (id != PW_ID_CORE || res != -EPIPE) return;
        if (!self->lost) {
            logLine(std::string("PipeWire: lost the connection to the daemon (") +
                    makeValidUtf8(message ? message : "") + ")");
            self->lost = true;
            self->retryDelayNs = kFirstRetryNs;
        }
        self->armRetry(1);  // out of the core's own callback
        pw_thread_loop_signal(self->threadLoop, false);
    }

    // --- registry ---

    static void onGlobal(void* data, std::uint32_t id, std::uint32_t permissions, const char* type,
                         std::uint32_t, const spa_dict* props) {
        auto* self = static_cast<Impl*>(data);
        if (!type) return;
        const std::string t = type;
        if (t == PW_TYPE_INTERFACE_Node) {
            GraphNode node;
            node.id = id;
            node.props = propsOf(props);
            node.serial = static_cast<std::uint64_t>(std::atoll(node.prop("object.serial").c_str()));
            self->graph.nodes[id] = std::move(node);
            self->bind(id, Kind::node, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE);
        } else if (t == PW_TYPE_INTERFACE_Client) {
            // Listed once its info is in: before that a client of the Pulse server shows only
            // the server's credentials.
            self->bind(id, Kind::client, PW_TYPE_INTERFACE_Client, PW_VERSION_CLIENT);
        } else if (t == PW_TYPE_INTERFACE_Device) {
            self->graph.devices[id] = propsOf(props);
            self->bind(id, Kind::device, PW_TYPE_INTERFACE_Device, PW_VERSION_DEVICE);
        } else if (t == PW_TYPE_INTERFACE_Link) {
            const char* output = props ? spa_dict_lookup(props, PW_KEY_LINK_OUTPUT_NODE) : nullptr;
            const char* input = props ? spa_dict_lookup(props, PW_KEY_LINK_INPUT_NODE) : nullptr;
            if (!output || !input) return;
            const auto out = static_cast<std::uint32_t>(std::atoll(output));
            const auto in = static_cast<std::uint32_t>(std::atoll(input));
            self->graph.links[id] = {out, in};
            self->bind(id, Kind::link, PW_TYPE_INTERFACE_Link, PW_VERSION_LINK);
            self->observer.linkAdded(out, in);
            return;
        } else if (t == PW_TYPE_INTERFACE_Metadata) {
            const char* name = props ? spa_dict_lookup(props, PW_KEY_METADATA_NAME) : nullptr;
            if (!name || std::strcmp(name, "default") != 0 || self->metadata) return;
            self->graph.hasDefaultMetadata = true;
            self->graph.defaultMetadataWritable =
                (permissions & PW_PERM_W) != 0 && (permissions & PW_PERM_X) != 0;
            self->forgetMetadataState();
            self->bindDefaultMetadata(id);
        } else {
            return;
        }
        self->observer.graphChanged();
    }

    static void onGlobalRemove(void* data, std::uint32_t id) {
        auto* self = static_cast<Impl*>(data);
        if (auto it = self->bound.find(id); it != self->bound.end()) {
            Bound& b = *it->second;
            if (b.kind == Kind::metadata) {
                self->metadata = nullptr;
                self->graph.metadata.clear();
                self->graph.hasDefaultMetadata = false;
                self->forgetMetadataState();
            }
            // A client that went in the middle of binding the metadata leaves the daemon passing
            // its changes on to no one bound before: find out whether it still does to us.
            if (b.kind == Kind::client) self->probe();
            spa_hook_remove(&b.objectListener);
            pw_proxy_destroy(b.proxy);
            self->bound.erase(it);
        }
        self->graph.nodes.erase(id);
        self->graph.links.erase(id);
        self->graph.activeLinks.erase(id);
        self->graph.clients.erase(id);
        self->graph.sandboxedClientPids.erase(id);
        self->graph.devices.erase(id);
        self->graph.metadata.erase(id);
        self->watch.reloaded.erase(id);
        std::erase_if(self->watch.echoes, [&](const auto& e) { return e.first.first == id; });
        self->observer.graphChanged();
    }

    Bound* bind(std::uint32_t id, Kind kind, const char* type, std::uint32_t version) {
        auto* proxy = static_cast<pw_proxy*>(pw_registry_bind(registry, id, type, version, 0));
        if (!proxy) return nullptr;
        auto b = std::make_unique<Bound>();
        b->owner = this;
        b->kind = kind;
        b->id = id;
        b->proxy = proxy;
        switch (kind) {
            case Kind::node: {
                static const pw_node_events events = [] {
                    pw_node_events e{};
                    e.version = PW_VERSION_NODE_EVENTS;
                    e.info = &Impl::onNodeInfo;
                    e.param = &Impl::onNodeParam;
                    return e;
                }();
                pw_node_add_listener(reinterpret_cast<pw_node*>(proxy), &b->objectListener, &events, b.get());
                break;
            }
            case Kind::client: {
                static const pw_client_events events = [] {
                    pw_client_events e{};
                    e.version = PW_VERSION_CLIENT_EVENTS;
                    e.info = &Impl::onClientInfo;
                    return e;
                }();
                pw_client_add_listener(reinterpret_cast<pw_client*>(proxy), &b->objectListener, &events, b.get());
                break;
            }
            case Kind::device: {
                static const pw_device_events events = [] {
                    pw_device_events e{};
                    e.version = PW_VERSION_DEVICE_EVENTS;
                    e.info = &Impl::onDeviceInfo;
                    return e;
                }();
                pw_device_add_listener(reinterpret_cast<pw_device*>(proxy), &b->objectListener, &events, b.get());
                break;
            }
            case Kind::link: {
                static const pw_link_events events = [] {
                    pw_link_events e{};
                    e.version = PW_VERSION_LINK_EVENTS;
                    e.info = &Impl::onLinkInfo;
                    return e;
                }();
                pw_link_add_listener(reinterpret_cast<pw_link*>(proxy), &b->objectListener, &events, b.get());
                break;
            }
            case Kind::metadata: {
                static const pw_metadata_events events = [] {
                    pw_metadata_events e{};
                    e.version = PW_VERSION_METADATA_EVENTS;
                    e.property = &Impl::onMetadataProperty;
                    return e;
                }();
                pw_metadata_add_listener(reinterpret_cast<pw_metadata*>(proxy), &b->objectListener, &events,
                                         b.get());
                break;
            }
        }
        Bound* raw = b.get();
        bound[id] = std::move(b);
        return raw;
    }

    // --- object events ---

    static void onNodeInfo(void* data, const pw_node_info* info) {
        auto* b = static_cast<Bound*>(data);
        Impl* self = b->owner;
        auto it = self->graph.nodes.find(b->id);
        if (it == self->graph.nodes.end() || !info) return;
        GraphNode& node = it->second;
        if (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) mergeInto(node.props, propsOf(info->props));
        if (info->change_mask & PW_NODE_CHANGE_MASK_STATE) {
            node.state = info->state == PW_NODE_STATE_RUNNING ? GraphNode::State::running
                         : info->state == PW_NODE_STATE_IDLE  ? GraphNode::State::idle
                                                              : GraphNode::State::other;
        }
        if (!b->infoSeen && node.isSink()) {
            std::uint32_t ids[] = {SPA_PARAM_Props};
            pw_node_subscribe_params(reinterpret_cast<pw_node*>(b->proxy), ids, 1);
        }
        const bool first = !b->infoSeen;
        b->infoSeen = true;
        if (first) self->observer.nodeReady(b->id);
        self->observer.graphChanged();
    }

    static void onNodeParam(void* data, int, std::uint32_t id, std::uint32_t, std::uint32_t, const spa_pod* param) {
        auto* b = static_cast<Bound*>(data);
        Impl* self = b->owner;
        if (id != SPA_PARAM_Props || !param || !spa_pod_is_object_type(param, SPA_TYPE_OBJECT_Props)) return;
        auto it = self->graph.nodes.find(b->id);
        if (it == self->graph.nodes.end()) return;
        const auto* object = reinterpret_cast<const spa_pod_object*>(param);
        const spa_pod_prop* prop;
        SPA_POD_OBJECT_FOREACH(object, prop) {
            if (prop->key != SPA_PROP_channelVolumes) continue;
            float values[kMaxChannels];
            const std::uint32_t n = spa_pod_copy_array(&prop->value, SPA_TYPE_Float, values, kMaxChannels);
            if (n == 0) continue;
            it->second.channelVolumes.assign(values, values + n);
            it->second.channelVolumesKnown = true;
            self->observer.graphChanged();
        }
    }

    static void onClientInfo(void* data, const pw_client_info* info) {
        auto* b = static_cast<Bound*>(data);
        if (!info || !(info->change_mask & PW_CLIENT_CHANGE_MASK_PROPS)) return;
        PipeWireGraph& graph = b->owner->graph;
        PropertyMap& props = graph.clients[b->id];
        mergeInto(props, propsOf(info->props));
        if (const std::optional<SandboxLookup> lookup = sandboxLookupFor(props);
            lookup && !graph.sandboxedClientPids.contains(b->id)) {
            if (auto pid = findSandboxedProcess(lookup->appId, lookup->innerPid))
                graph.sandboxedClientPids[b->id] = *pid;
        }
        b->owner->observer.graphChanged();
    }

    static void onDeviceInfo(void* data, const pw_device_info* info) {
        auto* b = static_cast<Bound*>(data);
        if (!info || !(info->change_mask & PW_DEVICE_CHANGE_MASK_PROPS)) return;
        auto it = b->owner->graph.devices.find(b->id);
        if (it == b->owner->graph.devices.end()) return;
        mergeInto(it->second, propsOf(info->props));
        b->owner->observer.graphChanged();
    }

    static void onLinkInfo(void* data, const pw_link_info* info) {
        auto* b = static_cast<Bound*>(data);
        Impl* self = b->owner;
        auto it = self->graph.links.find(b->id);
        if (!info || !(info->change_mask & PW_LINK_CHANGE_MASK_STATE) || it == self->graph.links.end()) return;
        if (info->state != PW_LINK_STATE_ACTIVE || !self->graph.activeLinks.insert(b->id).second) return;
        self->observer.linkActive(it->second.first, it->second.second);
    }

    static int onMetadataProperty(void* data, std::uint32_t subject, const char* key, const char* type,
                                  const char* value) {
        auto* b = static_cast<Bound*>(data);
        Impl* self = b->owner;
        self->heard(subject, key);
        auto& entries = self->watch.reloading ? self->watch.reloaded : self->graph.metadata;
        if (!key) {
            entries.erase(subject);  // every key of the subject removed
            if (!self->watch.reloading) self->observer.graphChanged();
            return 0;
        }
        const std::string k = makeValidUtf8(key);
        if (value) {
            entries[subject][k] = MetadataEntry{type ? makeValidUtf8(type) : std::string(), makeValidUtf8(value)};
        } else if (auto it = entries.find(subject); it != entries.end()) {
            it->second.erase(k);
            if (it->second.empty()) entries.erase(it);
        }
        if (self->watch.reloading) return 0;
        self->observer.metadataChanged(subject, k);
        self->observer.graphChanged();
        return 0;
    }
};

std::unique_ptr<PipeWireConnection> PipeWireConnection::open(PipeWireGraphObserver& observer) {
    pw_init(nullptr, nullptr);
    auto impl = std::make_unique<Impl>(observer);
    impl->threadLoop = pw_thread_loop_new("tembrel-pw", nullptr);
    if (!impl->threadLoop) return nullptr;
    impl->context = pw_context_new(pw_thread_loop_get_loop(impl->threadLoop), nullptr, 0);
    if (!impl->context) {
        pw_thread_loop_destroy(impl->threadLoop);
        return nullptr;
    }
    impl->retryTimer = pw_loop_add_timer(pw_thread_loop_get_loop(impl->threadLoop), &Impl::onRetryTimer, impl.get());
    impl->checkTimer = pw_loop_add_timer(pw_thread_loop_get_loop(impl->threadLoop), &Impl::onCheckTimer, impl.get());
    impl->metadataTimer =
        pw_loop_add_timer(pw_thread_loop_get_loop(impl->threadLoop), &Impl::onMetadataTimer, impl.get());
    if (pw_thread_loop_start(impl->threadLoop) < 0) {
        pw_context_destroy(impl->context);
        pw_thread_loop_destroy(impl->threadLoop);
        return nullptr;
    }
    std::unique_ptr<PipeWireConnection> connection(new PipeWireConnection(std::move(impl)));
    Impl& i = *connection->impl_;
    PipeWireLock lock(*connection);
    if (!i.connectCore()) return nullptr;  // the destructor stops the loop
    timespec deadline{};
    pw_thread_loop_get_time(i.threadLoop, &deadline, 3'000'000'000LL);
    while (!i.connected && !i.lost)
        if (pw_thread_loop_timed_wait_full(i.threadLoop, &deadline) != 0) break;
    if (!i.connected) return nullptr;
    return connection;
}

PipeWireConnection::PipeWireConnection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)), graph_(impl_->graph) {}

PipeWireConnection::~PipeWireConnection() {
    close();
    pw_loop_destroy_source(pw_thread_loop_get_loop(impl_->threadLoop), impl_->retryTimer);
    pw_loop_destroy_source(pw_thread_loop_get_loop(impl_->threadLoop), impl_->checkTimer);
    pw_loop_destroy_source(pw_thread_loop_get_loop(impl_->threadLoop), impl_->metadataTimer);
    pw_context_destroy(impl_->context);
    pw_thread_loop_destroy(impl_->threadLoop);
}

void PipeWireConnection::close() {
    if (impl_->closed) return;
    pw_thread_loop_lock(impl_->threadLoop);
    impl_->lost = false;
    impl_->disconnectCore();
    pw_thread_loop_unlock(impl_->threadLoop);
    pw_thread_loop_stop(impl_->threadLoop);
    impl_->closed = true;
}

void PipeWireConnection::lock() { pw_thread_loop_lock(impl_->threadLoop); }
void PipeWireConnection::unlock() { pw_thread_loop_unlock(impl_->threadLoop); }

bool PipeWireConnection::isConnected() const { return impl_->connected && !impl_->lost; }
pw_core* PipeWireConnection::core() const { return isConnected() ? impl_->core : nullptr; }
pw_context* PipeWireConnection::context() const { return impl_->context; }

bool PipeWireConnection::setMetadata(std::uint32_t subject, const std::string& key, const std::string& type,
                                     const std::optional<std::string>& value) {
    if (!isConnected() || !impl_->metadata) return false;
    // Only a change is sure to be echoed (removing an entry that is not there is not).
    const bool change = impl_->graph.metadataValue(subject, key) != value;
    pw_metadata_set_property(impl_->metadata, subject, key.c_str(), value ? type.c_str() : nullptr,
                             value ? value->c_str() : nullptr);
    if (change) {
        impl_->watch.echoes.try_emplace({subject, key}, impl_->now() + kEchoBoundNs);
        impl_->armMetadataTimer();
    }
    return true;
}

bool PipeWireConnection::setNodeVolumes(std::uint32_t node, const std::vector<float>& volumes) {
    if (!isConnected() || volumes.empty() || volumes.size() > kMaxChannels) return false;
    auto it = impl_->bound.find(node);
    if (it == impl_->bound.end() || it->second->kind != Impl::Kind::node) return false;
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    spa_pod_frame frame;
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Props, SPA_PARAM_Props);
    spa_pod_builder_prop(&builder, SPA_PROP_channelVolumes, 0);
    spa_pod_builder_array(&builder, sizeof(float), SPA_TYPE_Float, static_cast<std::uint32_t>(volumes.size()),
                          volumes.data());
    auto* param = static_cast<spa_pod*>(spa_pod_builder_pop(&builder, &frame));
    pw_node_set_param(reinterpret_cast<pw_node*>(it->second->proxy), SPA_PARAM_Props, 0, param);
    return true;
}

bool PipeWireConnection::destroyGlobal(std::uint32_t id) {
    if (!isConnected() || !impl_->registry) return false;
    pw_registry_destroy(impl_->registry, id);
    return true;
}

void PipeWireConnection::checkLater(int delayMs) {
    timespec value{delayMs / 1000, static_cast<long>(delayMs % 1000) * 1'000'000};
    pw_loop_update_timer(pw_thread_loop_get_loop(impl_->threadLoop), impl_->checkTimer, &value, nullptr, false);
}

bool PipeWireConnection::roundTrip(int timeoutMs) {
    if (!isConnected()) return false;
    const int seq = pw_core_sync(impl_->core, PW_ID_CORE, 0);
    timespec deadline{};
    pw_thread_loop_get_time(impl_->threadLoop, &deadline, static_cast<std::int64_t>(timeoutMs) * 1'000'000);
    while (isConnected() && impl_->lastDone < seq)
        if (pw_thread_loop_timed_wait_full(impl_->threadLoop, &deadline) != 0) return false;
    return isConnected() && impl_->lastDone >= seq;
}

void loopBarrier(pw_loop* loop) {
    pw_loop_invoke(loop, [](spa_loop*, bool, std::uint32_t, const void*, std::size_t, void*) { return 0; }, 0,
                   nullptr, 0, true, nullptr);
}

void PipeWireConnection::dataLoopBarrier() {
    loopBarrier(pw_data_loop_get_loop(pw_context_get_data_loop(impl_->context)));
}

}  // namespace tembrel
