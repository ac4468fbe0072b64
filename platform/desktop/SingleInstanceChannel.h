#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace tembrel {

// One running program per user: the first start listens on a local socket in
// a folder only the user can enter; a later start connects, asks the running
// one to come forward (its reopen handler) and ends. Only a peer running as
// our own user is heard, and a peer that says nothing is not waited for.
class SingleInstanceChannel final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* socketName = "tembrel.socket";

    static constexpr const char* lockName = "tembrel.lock";

    // <runtime folder>/tembrel.socket. The runtime folder is $XDG_RUNTIME_DIR
    // when it is an absolute path to a folder owned by uid, closed to others
    // and writable; else <cacheFolder>/tembrel, made owner-only: under the
    // user's home nobody else can make it first. Nullopt when neither is
    // usable (no cache folder of uid's own, or something of another user's in
    // its place), with the reason in *refused when given.
    static std::optional<std::string> socketPath(const std::optional<std::string>& runtimeDir, uid_t uid,
                                                 const std::optional<std::filesystem::path>& cacheFolder,
                                                 std::string* refused = nullptr);
    // The same for this process: its XDG_RUNTIME_DIR, cache folder and effective user.
    static std::optional<std::string> socketPathForThisUser(std::string* refused = nullptr);

    enum class Reach {
        answered,      // a running instance came forward
        nobody,        // nothing listens: this is the first start
        unresponsive,  // something listens but did not answer in time
    };
    enum class Listen {
        listening,
        taken,   // another start listens there already, or got there first
        failed,  // the socket could not be opened
    };
    enum class Start {
        running,         // this start listens now: it is the running one
        broughtForward,  // a running instance answered and came forward
        unresponsive,    // another instance holds the socket but did not answer
        unguarded,       // the socket could not be opened: this one runs, unseen by later starts
    };
    // The most connections served at once; more are turned away at once.
    static constexpr int maxConnections = 8;

    // answerTimeoutMs bounds each wait for the running instance, and how long
    // the running one keeps a connection that has not made its request.
    explicit SingleInstanceChannel(QString path, int answerTimeoutMs = 5000, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // Reaches a running instance or, when there is none, listens; starts at
    // the same moment take turns (a lock file beside the socket), so exactly
    // one of them ends up listening.
    Start start();

    Reach reachRunningInstance();
    // Starts answering later starts. A socket file nobody listens on is left
    // over from an ended program and is replaced; a live one never is.
    Listen listen();
    // What a later start runs; requests are read on the event loop, so set it before that runs.
    void setReopenHandler(std::function<void()> onReopen) { onReopen_ = std::move(onReopen); }

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString path_;
    int answerTimeoutMs_;
    QLocalServer* server_ = nullptr;
    bool ownsSocketFile_ = false;
    int connections_ = 0;
    std::function<void()> onReopen_;
};

// Whether the process at the other end of a connected local socket runs as uid.
bool peerRunsAs(int socketDescriptor, uid_t uid);

}  // namespace tembrel
