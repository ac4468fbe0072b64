// A small program the single-instance test starts several times at once over
// the same socket. It writes "ready", waits for a byte on its standard input
// (so that several begin at the same moment), then writes how its start went
// ("running", "broughtForward", "unresponsive" or "unguarded") as one line; the
// running one then serves later starts until it is killed. Given
// "--for-this-user" in place of a socket, it finds its socket as the program
// does, from its environment, and runs unguarded when there is none.
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/desktop/SingleInstanceChannel.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QCoreApplication application(argc, argv);
    using Start = tembrel::SingleInstanceChannel::Start;
    std::optional<std::string> socket = std::string(argv[1]);
    if (*socket == "--for-this-user") socket = tembrel::SingleInstanceChannel::socketPathForThisUser();
    tembrel::SingleInstanceChannel channel(QString::fromStdString(socket.value_or(std::string())));
    std::printf("ready\n");
    std::fflush(stdout);
    if (std::getchar() == EOF) return 3;
    const Start start = socket ? channel.start() : Start::unguarded;
    const char* said = start == Start::running          ? "running"
                       : start == Start::broughtForward ? "broughtForward"
                       : start == Start::unresponsive   ? "unresponsive"
                                                        : "unguarded";
    std::printf("%s\n", said);
    std::fflush(stdout);
    if (start != Start::running) return 0;
    return QCoreApplication::exec();
}
