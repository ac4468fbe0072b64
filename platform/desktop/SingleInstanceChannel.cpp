#include "platform/desktop/SingleInstanceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/core/Log.h"

namespace tembrel {

namespace {

constexpr const char* reopenRequest = "reopen\n";
constexpr const char* reopenAnswer = "ok\n";
constexpr qint64 maxRequestSize = 64;
constexpr int answerTimeoutMs = 5000;

// A real folder (not a link) owned by uid that nobody else may enter.
bool isPrivateFolder(const std::string& path, uid_t uid) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

}  // namespace

std::optional<std::string> SingleInstanceChannel::socketPath(const std::optional<std::string>& runtimeDir,
                                                             uid_t uid, const std::string& fallbackParent) {
    if (runtimeDir && !runtimeDir->empty() && runtimeDir->front() == '/' && isPrivateFolder(*runtimeDir, uid)) {
        return *runtimeDir + "/" + socketName;
    }
    const std::string folder = fallbackParent + "/tembrel-" + std::to_string(uid);
    // An existing folder is used only when it passes the same check.
    ::mkdir(folder.c_str(), 0700);
    if (!isPrivateFolder(folder, uid)) return std::nullopt;
    return folder + "/" + socketName;
}

bool peerRunsAs(int socketDescriptor, uid_t uid) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return size == sizeof credentials && credentials.uid == uid;
}

SingleInstanceChannel::SingleInstanceChannel(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

SingleInstanceChannel::~SingleInstanceChannel() {
    if (server_) server_->close();
}

bool SingleInstanceChannel::reachRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    if (!peerRunsAs(static_cast<int>(socket.socketDescriptor()), ::geteuid())) return false;
    socket.write(reopenRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerTimeoutMs)) return false;
    }
    return socket.readLine(maxRequestSize) == reopenAnswer;
}

bool SingleInstanceChannel::listen(std::function<void()> onReopen) {
    onReopen_ = std::move(onReopen);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnections);
    if (server_->listen(path_)) return true;
    // Nobody answered on it (reachRunningInstance came first), so the socket
    // file is left over from a program that ended without removing it.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(path_);
        if (server_->listen(path_)) return true;
    }
    logLine("Tembrel: cannot listen for a second start: " + server_->errorString().toStdString());
    return false;
}

void SingleInstanceChannel::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerRunsAs(static_cast<int>(socket->socketDescriptor()), ::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
