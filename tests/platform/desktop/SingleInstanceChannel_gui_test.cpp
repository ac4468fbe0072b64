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
    using Reach = SingleInstanceChannel::Reach;
    using Listen = SingleInstanceChannel::Listen;

    Reach reachFromAnotherThread(int answerTimeoutMs = 5000) {
        std::atomic<bool> finished{false};
        Reach reached = Reach::nobody;
        std::thread second([&] {
            SingleInstanceChannel client(path, answerTimeoutMs);
            reached = client.reachRunningInstance();
            finished = true;
        });
        EXPECT_TRUE(test::spinUntil([&] { return finished.load(); }));
        second.join();
        return reached;
    }

    // A bound socket file; with listening, connections queue up unanswered.
    void bindRawSocket(bool listening) {
        rawSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(rawSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (listening) {
            ASSERT_EQ(::listen(rawSocket, 4), 0);
        } else {
            ::close(rawSocket);
            rawSocket = -1;
        }
    }
    ~ChannelTest() override {
        if (rawSocket >= 0) ::close(rawSocket);
    }
    int rawSocket = -1;

    test::TemporaryDirectory tmp;
    QString path = QString::fromStdString((tmp.path() / "tembrel.socket").string());
};

TEST_F(ChannelTest, ASecondStartReachesTheReopenHandlerOfTheFirst) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    EXPECT_EQ(reopened, 2);
    struct stat info {};
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);  // only the user may connect
}

TEST_F(ChannelTest, NothingListeningMeansNoRunningInstance) {
    EXPECT_EQ(reachFromAnotherThread(), Reach::nobody);
}

TEST_F(ChannelTest, ASocketLeftOverByAnEndedProgramIsReplaced) {
    bindRawSocket(false);
    EXPECT_EQ(reachFromAnotherThread(), Reach::nobody);

    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    EXPECT_EQ(reopened, 1);
}

TEST_F(ChannelTest, ALiveSocketIsNeverTakenOver) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
    SingleInstanceChannel second(path, 500);
    EXPECT_EQ(second.listen(), Listen::taken);
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    EXPECT_EQ(reopened, 1);
}

TEST_F(ChannelTest, AListenerThatDoesNotAnswerIsNotTakenForNobody) {
    bindRawSocket(true);
    EXPECT_EQ(reachFromAnotherThread(200), Reach::unresponsive);
    SingleInstanceChannel second(path, 500);
    EXPECT_EQ(second.listen(), Listen::taken);
}

TEST_F(ChannelTest, OtherRequestsAreNotActedOn) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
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
