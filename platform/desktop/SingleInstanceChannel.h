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

    explicit SingleInstanceChannel(QString path, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // True when a running instance answered the request to come forward.
    bool reachRunningInstance();
    // Answers later starts by calling onReopen. False when the socket could not be opened.
    bool listen(std::function<void()> onReopen);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> onReopen_;
};

// Whether the process at the other end of a connected local socket runs as uid.
bool peerRunsAs(int socketDescriptor, uid_t uid);

}  // namespace tembrel
