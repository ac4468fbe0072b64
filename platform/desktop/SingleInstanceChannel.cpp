#include "platform/desktop/SingleInstanceChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/prefs/FileLock.h"
#include "platform/prefs/PreferencesFolder.h"

namespace tembrel {

namespace {

constexpr const char* reopenRequest = "reopen\n";
constexpr const char* reopenAnswer = "ok\n";
constexpr qint64 maxRequestSize = 64;

// A real folder (not a link) owned by uid that nobody else may enter.
bool isPrivateFolder(const std::string& path, uid_t uid) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

// A folder (links followed) that belongs to uid.
bool isFolderOf(const std::filesystem::path& path, uid_t uid) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid;
}

}  // namespace

std::optional<std::string> SingleInstanceChannel::socketPath(const std::optional<std::string>& runtimeDir,
                                                             uid_t uid,
                                                             const std::optional<std::filesystem::path>& cacheFolder,
                                                             std::string* refused) {
    // A read-only runtime folder would leave the socket unmade: the cache folder serves then.
    if (runtimeDir && !runtimeDir->empty() && runtimeDir->front() == '/' && isPrivateFolder(*runtimeDir, uid) &&
        ::access(runtimeDir->c_str(), W_OK | X_OK) == 0) {
        return *runtimeDir + "/" + socketName;
    }
    const auto refuse = [&](const std::string& why) -> std::optional<std::string> {
        if (refused) *refused = why;
        return std::nullopt;
    };
    if (!cacheFolder || !cacheFolder->is_absolute()) return refuse("no cache folder");
    // Made only inside a folder of the user's, never in someone else's home
    // (a run as root with a user's HOME).
    std::error_code ec;
    if (!std::filesystem::exists(*cacheFolder, ec) && isFolderOf(cacheFolder->parent_path(), uid))
        ::mkdir(cacheFolder->c_str(), 0700);
    if (!isFolderOf(*cacheFolder, uid)) return refuse(cacheFolder->string() + " is not a folder of this user's");
    // An existing folder is used only when it is ours alone: nothing of
    // anyone else's may sit beside our socket or our lock.
    const std::string folder = (*cacheFolder / "tembrel").string();
    ::mkdir(folder.c_str(), 0700);
    if (!isPrivateFolder(folder, uid)) return refuse(folder + " is not a folder of this user's alone");
    return folder + "/" + socketName;
}

std::optional<std::string> SingleInstanceChannel::socketPathForThisUser(std::string* refused) {
    return socketPath(processEnvironment("XDG_RUNTIME_DIR"), ::geteuid(), userCacheFolder(), refused);
}

bool peerRunsAs(int socketDescriptor, uid_t uid) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof credentials && credentials.uid == uid;
}

SingleInstanceChannel::SingleInstanceChannel(QString path, int answerTimeoutMs, QObject* parent)
    : QObject(parent), path_(std::move(path)), answerTimeoutMs_(answerTimeoutMs) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    if (server_) server_->close();
    if (ownsSocketFile_) ::unlink(path_.toLocal8Bit().constData());
}

SingleInstanceChannel::Reach SingleInstanceChannel::reachRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerTimeoutMs_)) return Reach::nobody;
    // The folder is the user's own; a listener of another user is not talked to.
    if (!peerRunsAs(static_cast<int>(socket.socketDescriptor()), ::geteuid())) return Reach::unresponsive;
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs_)) return Reach::unresponsive;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs_)) return Reach::unresponsive;
    }
    return socket.readLine(maxRequestSize) == reopenAnswer ? Reach::answered : Reach::unresponsive;
}

SingleInstanceChannel::Start SingleInstanceChannel::start() {
    // Held until this start listens or gives way; closing it releases it.
    // Another start holds it through at most a few answer waits; past that it
    // is stuck, and starting beside it could make two copies.
    SteadyClock clock;
    const FileLock turn(std::filesystem::path(path_.toStdString()).parent_path() / lockName, clock,
                        std::chrono::milliseconds(6 * answerTimeoutMs_));
    if (turn.busy()) return Start::unresponsive;
    switch (reachRunningInstance()) {
        case Reach::answered:
            return Start::broughtForward;
        case Reach::unresponsive:
            return Start::unresponsive;
        case Reach::nobody:
            break;
    }
    switch (listen()) {
        case Listen::listening:
            return Start::running;
        case Listen::taken:
            return reachRunningInstance() == Reach::answered ? Start::broughtForward : Start::unresponsive;
        case Listen::failed:
            break;
    }
    return Start::unguarded;
}

SingleInstanceChannel::Listen SingleInstanceChannel::listen() {
    // Bound here rather than by QLocalServer, which would replace a live socket
    // file: bind() refuses a path that exists, and only a file nobody answers
    // on is removed.
    const QByteArray path = path_.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path) {
        logLine("Tembrel: cannot listen for a second start: the socket path is too long");
        return Listen::failed;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Listen::failed;
    auto bindSocket = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bindSocket();
    if (!bound && errno == EADDRINUSE) {
        QLocalSocket probe;
        probe.connectToServer(path_);
        if (probe.waitForConnected(answerTimeoutMs_)) {
            ::close(fd);
            return Listen::taken;
        }
        ::unlink(path.constData());
        bound = bindSocket();
        // Something bound it between our unlink and bind: a start that got there first.
        if (!bound) {
            ::close(fd);
            return Listen::taken;
        }
    }
    if (!bound || ::chmod(path.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        logLine(std::string("Tembrel: cannot listen for a second start: ") + std::strerror(errno));
        if (bound) ::unlink(path.constData());
        ::close(fd);
        return Listen::failed;
    }
    server_ = new QLocalServer(this);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnections);
    if (!server_->listen(fd)) {
        ::unlink(path.constData());
        ::close(fd);
        return Listen::failed;
    }
    ownsSocketFile_ = true;
    return Listen::listening;
}

void SingleInstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Real starts come one at a time and ask at once; many open connections
        // are someone holding our descriptors.
        if (connections_ >= maxConnections ||
            !peerRunsAs(static_cast<int>(socket->socketDescriptor()), ::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++connections_;
        connect(socket, &QObject::destroyed, this, [this] { --connections_; });
        QTimer::singleShot(answerTimeoutMs_, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable() > 0) readRequest(socket);
    }
}

void SingleInstanceChannel::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxRequestSize) socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(maxRequestSize);
    if (request == reopenRequest) {
        if (onReopen_) onReopen_();
        socket->write(reopenAnswer);
        socket->flush();
    }
    socket->disconnectFromServer();
}

}  // namespace tembrel
