/*
 * Exercises how Preferences loads and writes its JSON document when the path holds something other
 * than a small regular file, such as a link, a file it may not read, or files and folders of
 * another user. Each test builds a scratch folder, runs a Preferences domain in one of three ways:
 * directly, as an ordinary user, or in a ForkedChild as root or unprivileged. It then checks what
 * the domain reports (values, the flush result, a single log line) and what is left on disk. Tests
 * that need two file owners skip unless run as root. fixedStamp pins the FileStamp, so set-aside
 * copies get a predictable name.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/Preferences.h"
#include "support/ForkedChild.h"
#include "support/OrdinaryUser.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

namespace tembrel {
namespace {

namespace fs = std::filesystem;

using test::readText;
using test::writeText;

// fs::status follows links, so for a link this reports the target's permissions, not the link's.
fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions(); }

class PreferencesFileSafety : public ::testing::Test {
protected:
    // Only the folder is made here; each test decides what, if anything, sits at the document
    // path.
    void SetUp() override {
        folder_ = temporary_.path() / "tembrel";
        fs::create_directories(folder_);
    }
    fs::path file() const { return folder_ / "preferences.json"; }
    // The document name, ".corrupt-" and the stamp that fixedStamp returns: where a set-aside copy
    // is expected to land.
    fs::path aside() const { return folder_ / "preferences.json.corrupt-20240101T000000Z"; }
    // Every domain given this stamp names its set-aside copy identically, so tests can look it up
    // by a fixed path.
    static FileStamp fixedStamp() {
        return [] { return std::string("20240101T000000Z"); };
    }
    // Sorted so comparisons against expected name lists do not depend on directory iteration
    // order.
    std::vector<std::string> entries(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Owns the scratch tree; folder_ and every path the tests build live inside it.
    test::TemporaryDirectory temporary_;
    fs::path folder_;
};

// Each case puts at the document path something that would block a read, never end, or fill
// memory. The domain must move it aside untouched, log one line, start empty, and still write a
// fresh regular file afterwards.
TEST_F(PreferencesFileSafety, WhatIsNotASmallRegularFileIsSetAsideWithoutBeingRead) {
    // A link at the path is a user's own choice; root follows none (see below).
    fs::permissions(temporary_.path(), fs::perms::all);
    // The folder is dropped here and recreated inside the loop after the switch of user, so each
    // case's folder is made by the ordinary user.
    fs::remove_all(folder_);
    const test::ActingAsOrdinaryUser user;
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        // What symlink_status must report for the set-aside copy: a link stays a link and is never
        // resolved into its target.
        fs::file_type asideType;
    };
    const Case cases[] = {
        {"a FIFO, which would block a plain open", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, fs::file_type::directory},
        {"a link to /dev/zero, endless to read", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::file_type::symlink},
        {"a 100 MB file", [](const fs::path& p) {
             writeText(p, "{}");
             fs::resize_file(p, 100u * 1024 * 1024);  // sparse: quick to make
         },
         fs::file_type::regular},
        {"a file just over the limit", [](const fs::path& p) {
             // The value alone is maxPreferencesFileSize bytes, so with the braces and the key the
             // file is just past the limit.
             writeText(p, "{\"a\": \"" + std::string(maxPreferencesFileSize, 'x') + "\"}");
         },
         fs::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.make(file());
        // Made per case, so only this load's log lines are counted.
        CapturingLogSink log;

        // The time is printed, not asserted; a load that blocked on the FIFO or read /dev/zero
        // without end would show as a hang here.
        const auto start = std::chrono::steady_clock::now();
        Preferences prefs(folder_, fixedStamp());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        std::cout << "  load with " << c.name << ": "
                  << std::chrono::duration<double, std::milli>(elapsed).count() << " ms\n";

        EXPECT_EQ(prefs.value("a"), std::nullopt);
        ASSERT_EQ(log.lines().size(), 1u);
        // rfind with position 0 returns 0 only when the line starts with the prefix.
        EXPECT_EQ(log.lines()[0].rfind("Tembrel: preferences file ", 0), 0u);
        // symlink_status does not follow links, so a moved link is seen as a link rather than as
        // /dev/zero.
        EXPECT_EQ(fs::symlink_status(aside()).type(), c.asideType) << "set aside as it was";
        // Checked without following links, so even a dangling link left at the path fails the
        // check.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file())));
        EXPECT_TRUE(fs::is_character_file("/dev/zero")) << "a link's target is never moved";

        // After the set-aside a write creates a new regular file, and a fresh domain reads the
        // value back from it.
        EXPECT_TRUE(prefs.setInteger("Tembrel.openCount", 1));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
        EXPECT_EQ(Preferences(folder_).integerValue("Tembrel.openCount"), 1);
    }
}

// Through a link, the target is rewritten in place and the link itself kept. An existing target
// keeps its mode, and a target the write creates gets owner read and write only.
TEST_F(PreferencesFileSafety, ALinkIsWrittenThroughAndTheFileKeepsItsMode) {
    // An ordinary user's dotfiles; root follows no link (see below).
    fs::permissions(temporary_.path(), fs::perms::all);
    fs::remove_all(folder_);
    const test::ActingAsOrdinaryUser user;
    const fs::path elsewhere = temporary_.path() / "dotfiles";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        std::optional<fs::path> linkTo;  // nullopt: a plain file
        std::optional<fs::perms> mode;   // nullopt: the target does not exist yet
    };
    const fs::perms rw_r__r__ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read;
    const fs::perms rw_r_____ = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    const Case cases[] = {
        {"a plain file", std::nullopt, rw_r__r__},
        {"an absolute link into another folder", elsewhere / "tembrel.json", rw_r_____},
        {"a relative link", fs::path("../dotfiles/tembrel.json"), rw_r__r__},
        {"a link to a file not there yet", elsewhere / "tembrel.json", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::remove_all(elsewhere);
        fs::create_directories(folder_);
        fs::create_directories(elsewhere);
        // For a plain file the target is the document itself; the relative link
        // "../dotfiles/tembrel.json" resolves from folder_ to the same file the absolute links
        // name.
        const fs::path target = !c.linkTo ? file() : elsewhere / "tembrel.json";
        if (c.linkTo) fs::create_symlink(*c.linkTo, file());
        // Only cases with a mode create the target; the last case leaves the link dangling until
        // the domain writes.
        if (c.mode) {
            writeText(target, R"({"Tembrel.autoDuck": true})");
            fs::permissions(target, *c.mode);
        }

        {
            // The inner scope ends this domain before anything on disk is inspected.
            Preferences prefs(folder_);
            // A dangling link reads as no value rather than as an error.
            EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), c.mode ? std::optional<bool>(true) : std::nullopt);
            prefs.setInteger("Tembrel.openCount", 4);
        }
        if (c.linkTo) {
            ASSERT_TRUE(fs::is_symlink(file()));
            // The link's own text is unchanged, so it was not replaced by a regular file.
            EXPECT_EQ(fs::read_symlink(file()), *c.linkTo);
            // Compares the whole folder, so any extra name beside the target fails the check.
            EXPECT_EQ(entries(elsewhere), std::vector<std::string>{"tembrel.json"}) << "no temporary file left";
        }
        // With no mode the write created the target, expected at owner read and write only;
        // otherwise the mode set above survives, e.g. rw-r----- for the absolute link.
        EXPECT_EQ(modeOf(target), c.mode.value_or(fs::perms::owner_read | fs::perms::owner_write));
        EXPECT_NE(readText(target).find("Tembrel.openCount"), std::string::npos);
        EXPECT_EQ(Preferences(folder_).integerValue("Tembrel.openCount"), 4);
    }
}

// The file must stay byte for byte and mode for mode as it was. The domain still keeps new values
// in memory, reports no write on flush and logs exactly one line saying why.
TEST_F(PreferencesFileSafety, AFileWeMayNotReadIsLeftExactlyAsItIs) {
    // Left by a run as root, say. CI runs as root, which reads anything, so the
    // domain runs in a child that has become an ordinary user.
    const std::string text = R"({"Tembrel.autoDuck": true})";
    writeText(file(), text);
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    const bool root = ::geteuid() == 0;
    // As root the file stays rw------- and root's, and the folders are opened to all so the
    // unprivileged child can reach them but not read the file. A non-root run instead clears every
    // permission bit of its own file.
    if (root) {
        fs::permissions(temporary_.path(), fs::perms::all);
        fs::permissions(folder_, fs::perms::all);
    } else {
        fs::permissions(file(), fs::perms::none);
    }

    // The child reports by returning text, which child.wait() hands back; an empty string means
    // every check inside passed.
    test::ForkedChild child(
        [&]() -> std::string {
            CapturingLogSink log;
            Preferences prefs(folder_, fixedStamp());
            std::string problems;
            if (prefs.contains("Tembrel.autoDuck")) problems += "read what it may not; ";
            prefs.setInteger("Tembrel.openCount", 2);
            if (prefs.integerValue("Tembrel.openCount") != 2) problems += "not kept in memory; ";
            // A true flush would mean something was written over a file the domain could not read.
            if (prefs.flush()) problems += "flush reported a write; ";
            const auto lines = log.lines();
            if (lines.size() != 1 || lines[0].find("left as it is") == std::string::npos)
                problems += "expected one log line saying why; ";
            return problems;
        },
        /*unprivileged=*/true);
    EXPECT_EQ(child.wait(), "");

    // Read permission is restored only for the non-root run, since root reads the file regardless.
    if (!root) fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readText(file()), text);
    EXPECT_EQ(modeOf(file()), fs::perms::owner_read | fs::perms::owner_write);
    // Any name containing ".corrupt-" would be a set-aside copy, which must not exist for an
    // unread file.
    for (const auto& name : entries(folder_))
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << ": nothing is set aside";
}

// In each case the file at the target belongs to a user other than the one the child runs as. The
// domain must leave the target, a stray temporary-looking file beside it and the link untouched.
TEST_F(PreferencesFileSafety, AnotherUsersFileIsNeverReplacedSetAsideOrWrittenThroughALink) {
    // Two users are needed: the domain runs in a child, as root or as "nobody".
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make files of two users";
    // Owner of root's cases' files; with owner 0 for the unprivileged case, no file ever belongs
    // to the user the child runs as.
    constexpr uid_t nobody = 65534;
    const fs::path shared = temporary_.path() / "shared";
    struct Case {
        const char* name;
        bool asRoot;
        bool throughALink;
        std::string text;
    };
    const Case cases[] = {
        {"root, a link to a copy of a password file of another user", true, true, "root:x:0:0::/root:/bin/sh\n"},
        {"root, another user's own preferences file", true, false, R"({"Tembrel.autoDuck": true})"},
        {"an ordinary user, a link to root's file in a shared folder", false, true, R"({"Tembrel.autoDuck": true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::remove_all(shared);
        fs::create_directories(folder_);
        fs::create_directories(shared);
        // All three folders are opened to all so either user can create in them; only the files'
        // owners differ between cases.
        for (const auto& folder : {temporary_.path(), folder_, shared}) fs::permissions(folder, fs::perms::all);
        const fs::path target = c.throughALink ? shared / "victim" : file();
        // What a write killed midway would have left, but it is not ours either.
        const fs::path temporaryLookalike = target.string() + ".tmp-abc123";
        writeText(target, c.text);
        writeText(temporaryLookalike, "theirs");
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                    fs::perms::others_read);
        const uid_t owner = c.asRoot ? nobody : 0;
        ASSERT_EQ(::chown(target.c_str(), owner, owner), 0);
        ASSERT_EQ(::chown(temporaryLookalike.c_str(), owner, owner), 0);
        // An absolute link at the document path, so a write through it would reach the other
        // user's file.
        if (c.throughALink) fs::create_symlink(target, file());

        test::ForkedChild child(
            [&]() -> std::string {
                CapturingLogSink log;
                Preferences prefs(folder_, fixedStamp());
                std::string problems;
                prefs.setInteger("Tembrel.openCount", 2);
                if (prefs.integerValue("Tembrel.openCount") != 2) problems += "not kept in memory; ";
                if (prefs.flush()) problems += "flush reported a write; ";
                const auto lines = log.lines();
                if (lines.size() != 1 || lines[0].find("left as it is") == std::string::npos)
                    problems += "expected one log line saying why, got " + std::to_string(lines.size()) + "; ";
                return problems;
            },
            /*unprivileged=*/!c.asRoot);
        EXPECT_EQ(child.wait(), "");

        struct stat info {};
        // lstat does not follow links, so this confirms the target is still a regular file with
        // the owner and the rw-r--r-- mode set above.
        ASSERT_EQ(::lstat(target.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_uid, owner);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_EQ(readText(target), c.text);
        EXPECT_EQ(readText(temporaryLookalike), "theirs");
        if (c.throughALink) {
            EXPECT_EQ(fs::read_symlink(file()), target);
            // Exactly these two names, so nothing was created, renamed or left beside the target
            // in shared.
            EXPECT_EQ(entries(shared), (std::vector<std::string>{"victim", "victim.tmp-abc123"}));
        }
        for (const auto& name : entries(folder_))
            EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << ": nothing is set aside";
    }
}

// Root owns every system file, so the owner of what a link leads to proves
// nothing: as root, no link at the path or its folder is followed and no
// folder of another user's is used, whatever is behind them.
TEST_F(PreferencesFileSafety, RootFollowsNoLinkAndUsesNoFolderOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    constexpr uid_t nobody = 65534;
    const fs::path system = temporary_.path() / "system";  // root's own files
    const fs::path userHome = temporary_.path() / "home";  // another user's folders
    const std::string password = "root:x:0:0::/root:/bin/sh\n";
    const std::string rootJson = R"({"Tembrel.autoDuck": true})";
    struct Case {
        const char* name;
        fs::path folder;  // the preferences folder used
        std::function<void()> make;
        std::optional<bool> autoDuck;  // what is read
    };
    // A root-owned JSON file is read even through a link or from another user's folder, while the
    // password text yields no value. In every case flush reports no write and one log line
    // explains it.
    const Case cases[] = {
        {"a link in another user's folder to a root-owned copy of a password file", userHome / "tembrel",
         [&] {
             writeText(system / "passwd", password);
             fs::create_symlink(system / "passwd", userHome / "tembrel" / "preferences.json");
         },
         std::nullopt},
        {"a link in another user's folder to a root-owned JSON file", userHome / "tembrel",
         [&] {
             writeText(system / "tembrel.json", rootJson);
             fs::create_symlink(system / "tembrel.json", userHome / "tembrel" / "preferences.json");
         },
         true},
        {"root's own file in another user's folder", userHome / "tembrel",
         [&] { writeText(userHome / "tembrel" / "preferences.json", rootJson); }, true},
        {"a dangling link in root's folder", folder_,
         [&] { fs::create_symlink(system / "missing.json", file()); }, std::nullopt},
        {"a linked folder", folder_,
         [&] {
             // folder_ becomes a link to system, so the document path resolves into root's files
             // through a linked folder.
             fs::remove_all(folder_);
             writeText(system / "preferences.json", rootJson);
             fs::create_directory_symlink(system, folder_);
         },
         true},
        {"another user's folder with no file yet", userHome / "tembrel", [] {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& folder : {folder_, system, userHome}) {
            fs::remove_all(folder);
            fs::create_directories(folder);
        }
        // Recreated each case because the loop removes userHome; both levels then belong to
        // nobody.
        fs::create_directories(userHome / "tembrel");
        ASSERT_EQ(::chown(userHome.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chown((userHome / "tembrel").c_str(), nobody, nobody), 0);
        c.make();
        // Snapshots a folder as name to content, so any entry created, removed or rewritten shows
        // as a difference.
        const auto before = [&](const fs::path& folder) {
            std::map<std::string, std::string> contents;
            for (const auto& entry : fs::directory_iterator(folder))
                contents[entry.path().filename().string()] = readText(entry.path());
            return contents;
        };
        const auto systemBefore = before(system);
        const auto userBefore = before(userHome / "tembrel");
        // This is folder_; in the linked-folder case it is a link into system, so its snapshot
        // reads system's files.
        const auto ownBefore = before(temporary_.path() / "tembrel");
        {
            CapturingLogSink log;
            Preferences prefs(c.folder, fixedStamp());
            EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), c.autoDuck) << "read where it may be read";
            prefs.setInteger("Tembrel.openCount", 2);
            EXPECT_EQ(prefs.integerValue("Tembrel.openCount"), 2) << "kept in memory";
            EXPECT_FALSE(prefs.flush());
            const auto lines = log.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("left as it is"), std::string::npos) << lines[0];
        }
        EXPECT_EQ(before(system), systemBefore) << "nothing written, created or set aside";
        EXPECT_EQ(before(userHome / "tembrel"), userBefore);
        // Compared only when folder_ is a real folder; a link there is already covered by the
        // system snapshot.
        if (fs::is_directory(fs::symlink_status(temporary_.path() / "tembrel"))) {
            EXPECT_EQ(before(temporary_.path() / "tembrel"), ownBefore);
        }
        EXPECT_FALSE(fs::exists(system / "missing.json")) << "a link's missing target is never made";
    }
}

// With the folder in a shared sticky folder (XDG_CONFIG_HOME=/tmp, say),
// another user may swap a link in for it between root's check and root's
// write: whatever root creates, locks or replaces lands in the real folder or
// nowhere, however the swaps fall.
TEST_F(PreferencesFileSafety, RootWritesOnlyInTheRealFolderWhileItIsSwappedForALink) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    constexpr uid_t nobody = 65534;
    const fs::path shared = temporary_.path() / "shared";        // root's, open to all, sticky
    const fs::path elsewhere = temporary_.path() / "elsewhere";  // the other user's folder of choice
    const fs::path folder = shared / "tembrel";
    // Where the swapper parks the real folder while a link to elsewhere stands in its place.
    const fs::path away = shared / "tembrel.away";
    fs::create_directories(folder);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directories(elsewhere);
    writeText(elsewhere / "notes.txt", "mine");
    // elsewhere belongs to nobody, so anything root created there would land in another user's
    // folder.
    ASSERT_EQ(::chown(elsewhere.c_str(), nobody, nobody), 0);
    // Subfolders are marked rather than read, so a folder root made in shared or elsewhere shows
    // up as "(folder)".
    const auto contents = [](const fs::path& where) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(where))
            files[entry.path().filename().string()] = fs::is_directory(fs::symlink_status(entry)) ? "(folder)" : readText(entry.path());
        return files;
    };
    const auto elsewhereBefore = contents(elsewhere);
    const auto isLink = [](const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); };

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        while (!stop) {
            // RENAME_NOREPLACE fails while anything stands at away, so the loop just tries again.
            if (::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, away.c_str(), RENAME_NOREPLACE) != 0) continue;
            ::symlink(elsewhere.c_str(), folder.c_str());
            std::this_thread::yield();
            // Removes the link only while it is still one; a real folder here is handled by the
            // restore loop below.
            if (isLink(folder)) ::unlink(folder.c_str());
            // A folder root made meanwhile goes: the real one comes back.
            for (int tries = 0;
                 tries < 1000 && ::renameat2(AT_FDCWD, away.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0;
                 ++tries) {
                std::error_code error;
                if (!isLink(folder)) fs::remove_all(folder, error);
            }
            // Counted only after the real folder is back, so swaps counts whole rounds.
            ++swaps;
        }
    });
    {
        CapturingLogSink log;
        // A fresh domain per write repeats both the folder check and the write a thousand times
        // while the swaps run.
        for (int write = 1; write <= 1000; ++write) {
            Preferences prefs(folder, fixedStamp());
            prefs.setInteger("Tembrel.openCount", write);
        }
    }
    stop = true;
    swapper.join();
    // After join the real folder must be back in place, not a link.
    ASSERT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    // At least one swap must have happened, or the race was never exercised.
    EXPECT_GT(swaps, 0);

    EXPECT_EQ(contents(elsewhere), elsewhereBefore) << "nothing created, changed or set aside there";
    // shared holds only the folder: no parked copy left at away and nothing root made beside it.
    EXPECT_EQ(contents(shared), (std::map<std::string, std::string>{{"tembrel", "(folder)"}}));
    // Only the document and its lock; no temporary or set-aside file landed in the real folder.
    for (const auto& [name, text] : contents(folder))
        EXPECT_TRUE(name == "preferences.json" || name == "preferences.json.lock") << name;
    // After the race, writes by fresh domains still land in the real folder.
    Preferences(folder).setInteger("Tembrel.openCount", 1001);
    EXPECT_EQ(Preferences(folder).integerValue("Tembrel.openCount"), 1001) << "root still writes in its own folder";
}

// The two names with exactly six characters after "preferences.json.tmp-" are removed. Kept are
// five or seven characters, the same suffix on another base name, and a set-aside copy.
TEST_F(PreferencesFileSafety, StaleTemporaryFilesOfOursAreRemovedAtStart) {
    writeText(file(), R"({"Tembrel.autoDuck": true})");
    const std::vector<std::string> stale{"preferences.json.tmp-a1B2c3", "preferences.json.tmp-XXXXXX"};
    const std::vector<std::string> others{"preferences.json.tmp-abcde", "preferences.json.tmp-abcdefg",
                                          "notes.json.tmp-abcdef", "preferences.json.corrupt-20240101T000000Z"};
    // Half-written JSON, as a write killed midway would leave it.
    for (const auto& name : stale) writeText(folder_ / name, "{\"half\": ");
    for (const auto& name : others) writeText(folder_ / name, "keep");

    Preferences prefs(folder_);
    EXPECT_EQ(prefs.boolValue("Tembrel.autoDuck"), true);
    // The lock file is present after loading alone, here where the folder already existed.
    std::vector<std::string> expected = others;
    expected.push_back("preferences.json");
    expected.push_back("preferences.json.lock");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(folder_), expected);
}

}  // namespace
}  // namespace tembrel
