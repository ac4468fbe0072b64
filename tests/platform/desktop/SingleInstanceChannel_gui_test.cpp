/*
 * Tests SingleInstanceChannel, through which a second start of the program reaches the first over
 * a Unix socket. socketPath is checked against runtime and cache folders of many kinds, and it
 * takes only a folder that belongs to this user alone. The channel tests serve the first instance
 * on this thread's Qt loop and run the second start on another thread, over stale, live, silent
 * and flooding sockets. Probe starts separate probe processes to check races over a stale socket,
 * and a folder planted in a private /tmp. peerRunsAs is checked on a socket pair.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLocalSocket>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/SingleInstanceChannel.h"
#include "support/ForkedChild.h"
#include "support/TemporaryDirectory.h"
#include "tests/platform/desktop/QtTestApplication.h"

extern char** environ;

namespace tembrel {
namespace {

namespace fs = std::filesystem;

// Sets the mode with chmod after creating the folder, because create_directory's mode is cut by
// the umask. An existing folder is kept, and only its mode changes.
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
    // The cache folder need not exist yet: it is made inside the user's home.
    const fs::path home = makeFolder(tmp.path() / "home", 0755);
    const fs::path cache = home / ".cache";
    // The path expected whenever the runtime folder is refused: a tembrel folder made inside the
    // cache folder.
    const std::string fallback = (cache / "tembrel" / "tembrel.socket").string();

    struct Case {
        const char* name;
        std::optional<std::string> runtimeDir;
        std::optional<std::string> expected;
    };
    // Only an absolute, real folder closed to others is used as it stands. A folder others may
    // enter, a symlink, a relative path, an empty value or no value all fall back to the cache.
    const std::vector<Case> cases = {
        {"private runtime folder", privateRuntime.string(), (privateRuntime / "tembrel.socket").string()},
        {"runtime folder others may enter", openRuntime.string(), fallback},
        {"runtime folder through a link", (tmp.path() / "link").string(), fallback},
        {"relative runtime folder", "runtime", fallback},
        {"empty", std::string(), fallback},
        {"unset", std::nullopt, fallback},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstanceChannel::socketPath(c.runtimeDir, uid, cache), c.expected) << c.name;
    }
    struct stat info {};
    // lstat, not stat, so that a link would show as a link: the tembrel folder made under the
    // cache must be a real folder with mode 0700.
    ASSERT_EQ(::lstat((cache / "tembrel").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // With neither a runtime folder nor a cache folder there is nowhere to put the socket.
    EXPECT_EQ(SingleInstanceChannel::socketPath(std::nullopt, uid, std::nullopt), std::nullopt) << "no home at all";
}

TEST(SingleInstanceChannel, AFallbackFolderOthersCanEnterIsNotUsed) {
    test::TemporaryDirectory tmp;
    const uid_t uid = ::geteuid();
    // Made by this test's user, so a folder for another uid stands for one
    // that someone else made first.
    const uid_t other = uid + 1;
    struct Case {
        const char* name;
        uid_t uid;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"open to everyone", uid, [](const fs::path& f) { makeFolder(f, 0777); }},
        {"readable by others", uid, [](const fs::path& f) { makeFolder(f, 0755); }},
        {"open to the group", uid, [](const fs::path& f) { makeFolder(f, 0770); }},
        {"owned by another user", other, [](const fs::path& f) { makeFolder(f, 0700); }},
        {"a link to a private folder", uid,
         [&](const fs::path& f) { fs::create_directory_symlink(makeFolder(tmp.path() / "mine", 0700), f); }},
        {"a file", uid, [](const fs::path& f) { std::ofstream(f) << ""; }},
    };
    for (const Case& c : cases) {
        if (c.uid != uid && uid != 0) continue;  // only root can give a folder to another user
        const fs::path cache = makeFolder(tmp.path() / c.name, 0755);
        // chown with -1 leaves the group unchanged; the cache folder is given to the uid that
        // socketPath is asked about.
        ASSERT_EQ(::chown(cache.c_str(), c.uid, static_cast<gid_t>(-1)), 0) << c.name;
        const fs::path folder = cache / "tembrel";
        c.make(folder);
        std::string refused;
        // The refused folder is reported through the out parameter, in the exact message checked
        // next.
        EXPECT_EQ(SingleInstanceChannel::socketPath(std::nullopt, c.uid, cache, &refused), std::nullopt) << c.name;
        EXPECT_EQ(refused, folder.string() + " is not a folder of this user's alone") << c.name;
    }
}

struct ChannelTest : ::testing::Test {
    ChannelTest() { test::qtApplication(); }

    // Runs the second start on another thread, as a second program would, while
    // this thread's event loop serves the first.
    using Reach = SingleInstanceChannel::Reach;
    using Listen = SingleInstanceChannel::Listen;

    // The client blocks while it waits for an answer, so it runs on its own thread while spinUntil
    // keeps this thread's loop, where the first channel serves, turning.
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
        // Bound without listening and then closed, the socket file stays behind with nothing
        // listening, as an ended program leaves it. Listening with a backlog of 4 instead queues
        // connections that nobody accepts.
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
    // A stale socket file alone is not a running instance, and listen below must replace it.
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
    // taken: listen leaves a socket alone while a live listener is on it.
    EXPECT_EQ(second.listen(), Listen::taken);
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    EXPECT_EQ(reopened, 1);
}

TEST_F(ChannelTest, AListenerThatDoesNotAnswerIsNotTakenForNobody) {
    bindRawSocket(true);
    // With 200 ms to answer, a listener that takes connections but never answers reads as
    // unresponsive, not as nobody, so listen still refuses its socket.
    EXPECT_EQ(reachFromAnotherThread(200), Reach::unresponsive);
    SingleInstanceChannel second(path, 500);
    EXPECT_EQ(second.listen(), Listen::taken);
}

TEST_F(ChannelTest, OtherRequestsAreNotActedOn) {
    SingleInstanceChannel first(path);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
    // Upper case, trailing words, and 200 bytes without a newline: the handler must run for none
    // of them.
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

// Counts this process's open descriptors by listing /proc/self/fd. The listing's own descriptor is
// in every count, so it cancels out of differences.
int openDescriptors() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(ChannelTest, ConnectionsThatSayNothingAreClosedAndHoldFewDescriptors) {
    SingleInstanceChannel first(path, 500);
    int reopened = 0;
    ASSERT_EQ(first.listen(), Listen::listening);
    first.setReopenHandler([&] { ++reopened; });
    const int before = openDescriptors();

    // Another process of ours opens 1000 connections and never writes; each
    // must be closed by the running one.
    const std::string socketPath = path.toStdString();
    // A forked child makes the flood, so its 1000 descriptors count against its own limit, not
    // this process's. It returns an empty string when every connection is closed, or else the
    // first problem.
    test::ForkedChild clients([&]() -> std::string {
        constexpr int count = 1000;
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Raises the soft limit to at least count + 64, capped by the hard limit; if the cap is
        // lower, socket or connect fails and the child reports it.
        limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, count + 64));
        ::setrlimit(RLIMIT_NOFILE, &limit);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        std::vector<pollfd> open;
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                return "connection " + std::to_string(i) + ": " + std::strerror(errno);
            open.push_back({fd, POLLIN, 0});
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!open.empty() && std::chrono::steady_clock::now() < deadline) {
            if (::poll(open.data(), open.size(), 100) <= 0) continue;
            // A descriptor with an event that reads no byte was closed by the server (read gives
            // 0) or failed, so it is closed here and dropped. One that yields a byte is kept.
            std::erase_if(open, [](const pollfd& p) {
                char byte;
                if (!p.revents || ::read(p.fd, &byte, 1) > 0) return false;
                ::close(p.fd);
                return true;
            });
        }
        return open.empty() ? "" : std::to_string(open.size()) + " connections still open";
    });
    std::atomic<bool> finished{false};
    std::string problems;
    // wait blocks, so it runs on a thread while this thread spins Qt's loop, which must keep
    // serving the flood.
    std::thread waiter([&] {
        problems = clients.wait();
        finished = true;
    });
    int most = before;
    // Samples the descriptor count at every check and keeps the largest. The 60-second limit
    // covers the child's own 30-second deadline.
    EXPECT_TRUE(test::spinUntil(
        [&] {
            most = std::max(most, openDescriptors());
            return finished.load();
        },
        60000));
    waiter.join();
    EXPECT_EQ(problems, "");
    // The connections served at once, and one being turned away.
    EXPECT_LE(most - before, SingleInstanceChannel::maxConnections + 1) << "descriptors held at most";

    // It still serves a real start.
    EXPECT_EQ(reachFromAnotherThread(), Reach::answered);
    // Only the real start above reached the handler; the silent connections never did.
    EXPECT_EQ(reopened, 1);
}

// A started probe program (SingleInstanceProbe.cpp): it says "ready", begins
// when told to, and its next line says how its start went.
class Probe {
public:
    // Wires the probe's standard output to output_ and its standard input to input_. The pipes are
    // close-on-exec, but dup2 gives the child descriptors 0 and 1 without that flag. The child's
    // ends are closed here, so nextLine sees end of file once the probe ends.
    explicit Probe(const std::string& socket) {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        std::string program = SINGLE_INSTANCE_PROBE, argument = socket;
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(in[0]);
        output_ = out[0];
        input_ = in[1];
        if (rc != 0) throw std::runtime_error("could not start the probe");
    }
    ~Probe() {
        killHard();
        ::close(output_);
        ::close(input_);
    }
    // False when the probe could not be told (it ended).
    [[nodiscard]] bool begin() {
        const char go = '\n';
        // A single newline tells the probe to begin.
        return ::write(input_, &go, 1) == 1;
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    // Empty when the probe ended or said nothing within the limit (a guard against a hang).
    std::string nextLine() {
        std::string line;
        pollfd readable{output_, POLLIN, 0};
        // Each byte gets up to 30 seconds. End of file, a read error or a newline ends the line,
        // which is returned without its newline.
        while (::poll(&readable, 1, 30000) > 0) {
            char c;
            if (::read(output_, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }
    // As kill -9: no chance to remove the socket file.
    void killHard() {
        // Returns at once after the first call, so the destructor can call it again. waitpid reaps
        // the child so no zombie stays behind.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
};

// A killed first probe leaves a stale socket file. Then, 30 times, two probes begin at once over
// it: exactly one must say running or unguarded, and the other must say broughtForward or
// unresponsive.
TEST(SingleInstanceProcesses, TwoStartsAtOnceOverAStaleSocketLeaveExactlyOneRunning) {
    test::TemporaryDirectory tmp;
    const std::string socket = (tmp.path() / "tembrel.socket").string();
    {
        Probe killed(socket);
        ASSERT_EQ(killed.nextLine(), "ready");
        ASSERT_TRUE(killed.begin());
        ASSERT_EQ(killed.nextLine(), "running");
    }
    ASSERT_TRUE(fs::exists(socket)) << "a killed instance leaves its socket file";
    for (int round = 0; round < 30; ++round) {
        Probe a(socket);
        Probe b(socket);
        ASSERT_EQ(a.nextLine(), "ready");
        ASSERT_EQ(b.nextLine(), "ready");
        ASSERT_TRUE(a.begin());
        ASSERT_TRUE(b.begin());
        const std::string said[] = {a.nextLine(), b.nextLine()};
        int running = 0;
        for (const std::string& s : said) {
            if (s == "running" || s == "unguarded") ++running;
            else EXPECT_TRUE(s == "broughtForward" || s == "unresponsive") << "round " << round << ": " << s;
        }
        ASSERT_EQ(running, 1) << "round " << round << ": " << said[0] << ", " << said[1];
        // The one running is killed as the first was: the next round starts over its stale socket.
    }
}

// Mounts an empty /tmp of this mount namespace's own, with the folder under
// the old /tmp that holds `program` (a build under /tmp) bound back in its
// place, so the program can still be started. Returns why it could not.
std::string mountPrivateTmpKeeping(const fs::path& program) {
    // Worked: a program at /tmp/build/bin/probe gives the relative path build/bin/probe, so kept
    // is /tmp/build. A program outside /tmp gives a relative path starting with "..", and nothing
    // is kept.
    const fs::path absolute = fs::absolute(program).lexically_normal();
    const fs::path relative = absolute.lexically_relative("/tmp");
    const bool underTmp = !relative.empty() && *relative.begin() != "..";
    const fs::path kept = underTmp ? fs::path("/tmp") / *relative.begin() : fs::path();
    // Making every mount private first stops the tmpfs mounted below from reaching the parent
    // namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no private /tmp";
    // Opened (in this namespace) before the mount hides it; bound back through the descriptor.
    const int folder = underTmp ? ::open(kept.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    if (underTmp && folder < 0) return "cannot open " + kept.string();
    std::string problem;
    // mode=1777 gives the new /tmp the usual sticky, world-writable mode.
    if (::mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") != 0)
        problem = "no private /tmp";
    else if (underTmp && (::mkdir(kept.c_str(), 0755) != 0 ||
                          ::mount(("/proc/self/fd/" + std::to_string(folder)).c_str(), kept.c_str(), nullptr,
                                  MS_BIND | MS_REC, nullptr) != 0))
        problem = "could not bind " + kept.string() + " back: " + std::strerror(errno);
    if (folder >= 0) ::close(folder);
    return problem;
}

// Two starts, one after the other, with the shared temporary folder's
// tembrel-<uid> taken by another user first: the second must still find the
// first. /tmp is a private one here (a mount namespace of its own), so nothing
// real is touched; a build under /tmp stays where the probe is started from.
TEST(SingleInstanceProcesses, AFolderPlantedInTheSharedTemporaryFolderLeavesOneCopy) {
    // Runs in a forked child, so unshare, the mounts and the changed environment affect only that
    // process.
    test::ForkedChild child([]() -> std::string {
        if (const std::string problem = mountPrivateTmpKeeping(SINGLE_INSTANCE_PROBE); !problem.empty())
            return problem;
        const fs::path planted = "/tmp/tembrel-" + std::to_string(::geteuid());
        // The folder is made and then given to another uid before either start.
        if (::mkdir(planted.c_str(), 0700) != 0 || ::chown(planted.c_str(), 65534, 65534) != 0)
            return "could not plant the folder";
        // HOME points to a private folder under the new /tmp, and both XDG variables are removed.
        const fs::path home = makeFolder("/tmp/home", 0700);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_CACHE_HOME");

        Probe first("--for-this-user");
        if (first.nextLine() != "ready" || !first.begin()) return "the first start did not begin";
        const std::string firstSaid = first.nextLine();
        Probe second("--for-this-user");
        if (second.nextLine() != "ready" || !second.begin()) return "the second start did not begin";
        const std::string secondSaid = second.nextLine();
        // The first start must run and the second must reach it; any other pair of answers means
        // two copies.
        if (firstSaid != "running" || secondSaid != "broughtForward")
            return "two copies: the first said " + firstSaid + ", the second " + secondSaid;
        return "";
    });
    const std::string problems = child.wait();
    // Without the rights for a mount namespace of its own, the test is skipped rather than failed.
    if (problems == "no private /tmp") GTEST_SKIP() << "needs a mount namespace of its own (root)";
    EXPECT_EQ(problems, "");
}

TEST(PeerCredentials, ThePeerOfALocalSocketRunsAsThisUser) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    // The peer of a socket pair is this same process, so it matches geteuid and not geteuid + 1;
    // an invalid descriptor matches no user.
    EXPECT_TRUE(peerRunsAs(fds[0], ::geteuid()));
    EXPECT_FALSE(peerRunsAs(fds[0], ::geteuid() + 1));
    EXPECT_FALSE(peerRunsAs(-1, ::geteuid()));
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace tembrel
