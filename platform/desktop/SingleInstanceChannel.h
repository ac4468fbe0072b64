#pragma once

#include <sys/types.h>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace tembrel {

// One running program per user: the first start listens on a local socket in
// a folder only the user can enter; a later start connects, asks the running
// one to come forward (its reopen handler) and ends. Only a peer running as
// our own user is heard.
class SingleInstanceChannel final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* socketName = "tembrel.socket";

    // <runtime folder>/tembrel.socket. The runtime folder is $XDG_RUNTIME_DIR
    // when it is an absolute path to a folder owned by uid and closed to
    // others; else <fallbackParent>/tembrel-<uid>, made owner-only. Nullopt
    // when neither is safe to use.
    static std::optional<std::string> socketPath(const std::optional<std::string>& runtimeDir, uid_t uid,
                                                 const std::string& fallbackParent = "/tmp");

    enum class Reach {
        answered,      // a running instance came forward
        nobody,        // nothing listens: this is the first start
        unresponsive,  // something listens but did not answer in time
    };
    enum class Listen {
        listening,
        taken,   // another start listens there already
        failed,  // the socket could not be opened
    };

    // answerTimeoutMs bounds each wait for the running instance.
    explicit SingleInstanceChannel(QString path, int answerTimeoutMs = 5000, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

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
    std::function<void()> onReopen_;
};

// Whether the process at the other end of a connected local socket runs as uid.
bool peerRunsAs(int socketDescriptor, uid_t uid);

}  // namespace tembrel
