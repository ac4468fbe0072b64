#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/PassthroughSubject.h"
#include "platform/core/RunLoop.h"
#include "platform/prefs/FileLock.h"
#include "platform/prefs/FileStamp.h"
#include "platform/prefs/PreferenceValue.h"

namespace tembrel {

class RootOwnedFolder;

// A larger preferences file is not read: it is set aside as unreadable.
inline constexpr std::size_t maxPreferencesFileSize = 4 * 1024 * 1024;
// With a run loop, writes come at most this often.
inline constexpr Duration minimumWriteInterval = std::chrono::seconds(1);
// With a run loop the lock is only tried, never waited for: while another
// process holds it, the write is tried again this often.
inline constexpr Duration lockRetryInterval = std::chrono::milliseconds(250);
// At exit (flush, the destructor), and for every write without a run loop, how
// long a write waits for another process's lock before it gives up.
inline constexpr Duration lockWaitLimit = std::chrono::milliseconds(1500);
// A document that cannot be read is read again after this pause before it is
// set aside: another program rewriting it in place may be halfway through.
inline constexpr Duration rereadPause = std::chrono::milliseconds(100);
// How often it is looked at in place, a pause between looks: the start waits
// at most (rereadLooks - 1) * rereadPause, and only for a document caught changing.
inline constexpr int rereadLooks = 4;

// The user's preferences domain: key -> PreferenceValue, main thread only.
//
// Persisted domains keep one JSON document (see PreferencesDocument.h) at
// <folder>/preferences.json. Several processes may share it: a write takes
// an advisory lock (<folder>/preferences.json.lock), re-reads the document
// when it changed since this domain last read or wrote it, applies only the
// keys this domain changed since then, and replaces the file atomically. Keys
// changed outside (another process, a hand edit) stay in the file and are
// taken into memory at that point. A symbolic link at the path is written
// through and the file keeps its permission bits, except for root, which
// follows no link there and uses no folder it does not own, and reaches the
// file only through the folder it opened and judged (see RootOwnedFolder.h):
// otherwise the file is read when it can be and left as it is.
// With a run loop the lock is never waited for: when another process holds
// it, the start reads the document without changing anything and a write is
// kept pending and tried every lockRetryInterval (one log line while it
// lasts). Without a run loop, and at exit, a write waits at most
// lockWaitLimit; what is still unwritten at exit is counted in one log line.
//
// A change updates memory at once. With a run loop, the write waits for the
// loop's next turn, so the changes of one turn make one write, and comes at
// most once per minimumWriteInterval, so a slider drag that changes a key on
// every turn makes a few writes, not one per move; without a run loop, every
// change is written at once. flush() and the destructor write what is
// still pending. A failed write is logged, kept pending and tried again: on
// the next change, after a growing delay when there is a run loop, and at
// flush().
//
// A document that cannot be read (not JSON, not an object, larger than
// maxPreferencesFileSize, or not a regular file at all: a folder, a FIFO, a
// device) is moved aside to "preferences.json.corrupt-<stamp>" and the domain
// starts empty; it is never read into memory beyond the limit and opening it
// never blocks. When only some entries cannot be read, a copy is set aside the
// same way, the rest are kept, and the document is rewritten without them at
// once, so the copy is made once (also when text that is not UTF-8 was
// replaced or a number beyond the double range dropped: see
// PreferencesDocument.h). Text that does not parse is read again after
// rereadPause and set aside only when it reads the same and was not written
// meanwhile; the start does so in place, up to rereadLooks times, before any
// value is taken from it, so the stores start from the whole document. A document that
// cannot be set aside (a full disk) is left as it is, no partial copy stays,
// and the set-aside is tried again at the next write. A document we may not
// read (permissions) is left exactly as it is, and so is one owned by another
// user, directly or behind a link (never written through, also not by root):
// the domain then runs from memory for this session, with the values it could
// read. Our own temporary files left by a process killed mid-write are removed
// when a persisted domain opens.
//
// Keys another process changed reach memory when the document is read again:
// at a write, and at the start's later re-read of a document that was still
// changing after the start's looks. Each time memory takes a value it did not
// hold, outsideChanges() sends those keys once the write is done, so that
// whoever read a key at start can take its stored value again: never a key
// changed here and not yet written (that change stays), and nothing from a
// write at exit (flush, the destructor), when no one is left to follow.
//
// Two kinds of read:
// - Strict: boolValue ... dictionaryValue answer only when the key holds that
//   kind of value, else nullopt.
// - Converting, as the platform's user defaults read:
//   boolForKey    absent -> false; bool as is; number -> non-zero; text ->
//                 true when, ignoring surrounding blanks, it is "yes" or
//                 "true" in any case, or reads (integerForKey's rule) as a
//                 non-zero integer ("1", "-2"); anything else false.
//   integerForKey absent -> 0; bool -> 0 / 1; integer as is; real truncated
//                 toward zero, saturating at the 64-bit range; text that is
//                 a decimal integer ("42", " -7 ", "+3") -> its value, any
//                 other text ("3.7", "12abc", out of range) -> 0; other kinds 0.
//   stringForKey  text as is; an integer or real as its shortest decimal text
//                 ("42", "0.5"); anything else nullopt.
//   floatForKey   an integer or real within the 32-bit float range -> that
//                 number as a float; anything else nullopt.
class Preferences {
public:
    // In memory only: nothing is read or written (tests, or no home folder).
    Preferences();
    // Persisted in <folder>/preferences.json; reads the document now. Every
    // change is written at once.
    explicit Preferences(std::filesystem::path folder, FileStamp stamp = wallClockFileStamp);
    // Persisted the same way; changes are written on the loop's next turn, at
    // most once per minimumWriteInterval.
    Preferences(std::filesystem::path folder, RunLoop& loop, FileStamp stamp = wallClockFileStamp);
    // Writes whatever is still pending.
    ~Preferences();

    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Writes the pending changes now (the program's termination calls it).
    // True when nothing is left pending.
    bool flush();

    // The document's path; nullopt for an in-memory domain.
    std::optional<std::filesystem::path> filePath() const { return file_; }

    bool contains(std::string_view key) const;
    std::optional<PreferenceValue> value(std::string_view key) const;

    std::optional<bool> boolValue(std::string_view key) const;
    std::optional<std::int64_t> integerValue(std::string_view key) const;
    std::optional<double> realValue(std::string_view key) const;
    std::optional<std::string> textValue(std::string_view key) const;
    std::optional<PreferenceData> dataValue(std::string_view key) const;
    std::optional<PreferenceArray> arrayValue(std::string_view key) const;
    std::optional<PreferenceDictionary> dictionaryValue(std::string_view key) const;

    bool boolForKey(std::string_view key) const;
    std::int64_t integerForKey(std::string_view key) const;
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<float> floatForKey(std::string_view key) const;

    // Stores the value and writes it (see above). Returns false, changing
    // nothing, for a value the document cannot hold: a real that is not finite,
    // text or a key that is not UTF-8, nesting beyond maxPreferenceNesting
    // (PreferencesDocument.h).
    bool set(std::string_view key, PreferenceValue value);
    bool setBool(std::string_view key, bool value) { return set(key, PreferenceValue(value)); }
    bool setInteger(std::string_view key, std::int64_t value) { return set(key, PreferenceValue(value)); }
    bool setReal(std::string_view key, double value) { return set(key, PreferenceValue(value)); }
    bool setFloat(std::string_view key, float value) { return set(key, PreferenceValue(value)); }
    bool setText(std::string_view key, std::string value) { return set(key, PreferenceValue(std::move(value))); }
    bool setData(std::string_view key, PreferenceData value) { return set(key, PreferenceValue(std::move(value))); }
    bool setArray(std::string_view key, PreferenceArray value) { return set(key, PreferenceValue(std::move(value))); }
    bool setDictionary(std::string_view key, PreferenceDictionary value) {
        return set(key, PreferenceValue(std::move(value)));
    }

    void remove(std::string_view key);

    // The keys whose values came from outside at a re-read (see above).
    Publisher<std::set<std::string>> outsideChanges() const { return outsideChanges_.publisher(); }
    // Calls `reload` when any of the keys came from outside, once per re-read.
    [[nodiscard]] Cancellable whenChangedOutside(std::vector<std::string> keys, std::function<void()> reload) const;

private:
    struct DiskState;
    // How an attempt to write (or to read again) ended.
    enum class Attempt {
        done,      // nothing left pending
        lockBusy,  // another process holds the lock: try again shortly
        changing,  // the document did not read the same twice: read it again shortly
        failed,    // an error (a full disk, say): try again later
        never,     // not ours to write in this run
    };
    enum class Pending { write, shortRetry, backoffRetry };

    class ThroughFolder;
    bool refusedToRoot(const RootOwnedFolder& folder);
    // The file as it is opened, read and replaced: through root's open folder, else file_.
    const std::filesystem::path& onDisk() const;
    // A path under onDisk()'s folder as the user knows it, for a log line.
    std::string shown(const std::filesystem::path& path) const;
    void reportLock(const FileLock& lock, bool atExit);
    void reportUnwritten(Attempt attempt);
    const PreferenceValue* find(std::string_view key) const;
    void changed(std::string_view key);
    void load();
    Attempt readDocument(DiskState& state, bool waitInPlace);
    Attempt writePending(Duration lockWait, bool atExit = false);
    Attempt writeOrReread(Duration lockWait, bool atExit);
    void noteOutsideChanges(const PreferenceDictionary& before);
    Attempt writeAtExit();
    void scheduleWrite(Duration delay, Pending kind);
    void reportLeftOut(const std::vector<std::string>& keys);

    std::optional<std::filesystem::path> file_;
    std::optional<std::filesystem::path> through_;  // root: the file reached through its open folder
    RunLoop* loop_ = nullptr;  // none: every change is written at once
    FileStamp stamp_;
    bool writable_ = false;  // false for memory, or when the file on disk must not be replaced
    PreferenceDictionary values_;
    std::set<std::string, std::less<>> changedKeys_;  // set or removed here, not yet written
    std::size_t unwrittenChanges_ = 0;                // sets and removals since the last write
    std::optional<std::string> knownBytes_;          // the file as last read or written; nullopt: none
    PreferenceDictionary knownValues_;                // what knownBytes_ holds
    std::optional<std::string> unreadableBytes_;      // the last text that did not parse
    std::int64_t unreadableModified_ = 0;             // and when it was last written
    bool rereadDue_ = false;  // the document was changing: read it again even with nothing to write
    std::shared_ptr<WorkItem> pendingWrite_;
    Pending pendingKind_ = Pending::write;
    std::optional<TimePoint> lastWriteAt_;  // when the run loop last wrote
    Duration retryDelay_{};
    bool failing_ = false;  // the last write failed; logged once until one succeeds
    bool asideFailing_ = false;  // the last set-aside failed; logged once until one succeeds
    bool lockBusyLogged_ = false;  // the lock was busy at the last try; logged once until it is taken
    bool unwrittenReported_ = false;  // the exit line was logged and nothing changed since
    std::set<std::string, std::less<>> reportedKeys_;
    std::set<std::string> outsideKeys_;  // taken from outside at a re-read, not yet sent
    PassthroughSubject<std::set<std::string>> outsideChanges_;
};

}  // namespace tembrel
