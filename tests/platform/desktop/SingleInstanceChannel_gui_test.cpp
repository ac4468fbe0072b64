#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/desktop/SingleInstanceChannel.h"
#include "support/TemporaryDirectory.h"
#include "tests/platform/desktop/QtTestApplication.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

fs::path makeFolder(const fs::path& path, mode_t mode) {
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    return path;
}

TEST(SingleInstanceChannel, TheSocketLivesOnlyInAFolderClosedToOthers) {
    test::TemporaryDirectory tmp;
    const uid_t uid = ::geteuid();
    const fs::path privateRuntime = makeFolder(tmp.path() / "runtime", 0700);
    const fs::path openRuntime = makeFolder(tmp.path() / "open", 0755);
    fs::create_directory_symlink(privateRuntime, tmp.path() / "link");
    const fs::path fallbackParent = makeFolder(tmp.path() / "fallback", 0755);
    const std::string fallback = (fallbackParent / ("tembrel-" + std::to_string(uid)) / "tembrel.socket").string();

    struct Case {
        const char* name;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"private runtime folder", privateRuntime.string(), (privateRuntime / "tembrel.socket").string()},
        {"runtime folder others may enter", openRuntime.string(), fallback},
        {"runtime folder through a link", (tmp.path() / "link").string(), fallback},
        {"relative runtime folder", "runtime", fallback},
        {"empty", std::string(), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstanceChannel::socketPath(c.runtimeDir, uid, fallbackParent.string()), c.expected) << c.name;
    }
    struct stat info {};
    ASSERT_EQ(::lstat((fallbackParent / ("tembrel-" + std::to_string(uid))).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstanceChannel, AFallbackFolderOthersCanEnterIsNotUsed) {
    test::TemporaryDirectory tmp;
    const uid_t uid = ::geteuid();
    makeFolder(tmp.path() / ("tembrel-" + std::to_string(uid)), 0777);
    EXPECT_EQ(SingleInstanceChannel::socketPath(std::nullopt, uid, tmp.path().string()), std::nullopt);
}

struct ChannelTest : ::testing::Test {
    ChannelTest() { test::qtApplication(); }

    // Runs the second start on another thread, as a second program would, while
    // this thread's event loop serves the first.
    bool reachFromAnotherThread() {
        std::atomic<bool> finished{false};
        bool reached = false;
        std::thread second([&] {
            SingleInstanceChannel client(path);
            reached = client.reachRunningInstance();
            finished = true;
        });
        const bool done = test::spinUntil([&] { return finished.load(); });
        second.join();
        return done && reached;
    }

    test::TemporaryDirectory tmp;
    QString path = QString::fromStdString((tmp.path() / "tembrel.socket").string());
};

TEST_F(ChannelTest, ASecondStartReachesTheReopenHandlerOfTheFirst) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_TRUE(first.listen([&] { ++reopened; }));
    EXPECT_TRUE(reachFromAnotherThread());
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(reachFromAnotherThread());
    EXPECT_EQ(reopened, 2);
    struct stat info {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);  // only the user may connect
}

TEST_F(ChannelTest, NothingListeningMeansNoRunningInstance) {
    EXPECT_FALSE(reachFromAnotherThread());
}

TEST_F(ChannelTest, ASocketLeftOverByAnEndedProgramIsReplaced) {
    // A bound socket file nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(reachFromAnotherThread());

    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_TRUE(first.listen([&] { ++reopened; }));
    EXPECT_TRUE(reachFromAnotherThread());
    EXPECT_EQ(reopened, 1);
}

TEST_F(ChannelTest, OtherRequestsAreNotActedOn) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_TRUE(first.listen([&] { ++reopened; }));
    for (const QByteArray& request : {QByteArray("REOPEN\n"), QByteArray("reopen now\n"), QByteArray(200, 'x')}) {
        std::atomic<bool> finished{false};
        std::thread client([&] {
            QLocalSocket socket;
            socket.connectToServer(path);
            if (socket.waitForConnected(2000)) {
                socket.write(request);
                socket.waitForBytesWritten(2000);
                // The first answers by closing the connection.
                socket.waitForDisconnected(2000);
            }
            finished = true;
        });
        ASSERT_TRUE(test::spinUntil([&] { return finished.load(); }));
        client.join();
    }
    EXPECT_EQ(reopened, 0);
}

TEST(PeerCredentials, ThePeerOfALocalSocketRunsAsThisUser) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_TRUE(peerRunsAs(fds[0], ::geteuid()));
    EXPECT_FALSE(peerRunsAs(fds[0], ::geteuid() + 1));
    EXPECT_FALSE(peerRunsAs(-1, ::geteuid()));
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace tembrel
