#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/core/WholeNumber.h"
#include "platform/prefs/FileLock.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/NumberText.h"
#include "platform/prefs/PreferencesDocument.h"
#include "platform/prefs/PreferencesFolder.h"
#include "platform/prefs/RootOwnedFolder.h"

namespace tembrel {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    text = trimmed(text);
    // A whole number takes a '-' but no '+'.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    return wholeNumber<std::int64_t>(text);
}

std::int64_t truncatedToInteger(double d) {
    // 2^63 is exact as a double; everything below it in magnitude converts.
    constexpr double limit = 9223372036854775808.0;
    if (std::isnan(d)) return 0;
    if (d >= limit) return std::numeric_limits<std::int64_t>::max();
    if (d < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::int64_t integerConversion(const PreferenceValue& value) {
    if (auto b = value.getIf<bool>()) return *b ? 1 : 0;
    if (auto n = value.getIf<std::int64_t>()) return *n;
    if (auto d = value.getIf<double>()) return truncatedToInteger(*d);
    if (auto s = value.getIf<std::string>()) return parseDecimalInteger(*s).value_or(0);
    return 0;
}

bool boolConversion(const PreferenceValue& value) {
    if (auto b = value.getIf<bool>()) return *b;
    if (auto d = value.getIf<double>()) return *d != 0.0;
    if (auto s = value.getIf<std::string>()) {
        const std::string_view text = trimmed(*s);
        if (equalsIgnoringCase(text, "yes") || equalsIgnoringCase(text, "true")) return true;
    }
    return integerConversion(value) != 0;
}

template <typename T>
std::optional<T> strict(const PreferenceValue* value) {
    if (value == nullptr) return std::nullopt;
    if (auto v = value->getIf<T>()) return *v;
    return std::nullopt;
}

}  // namespace

Preferences::Preferences() = default;

Preferences::Preferences(std::filesystem::path folder, FileStamp stamp)
    : file_(std::move(folder) / preferencesFileName), stamp_(std::move(stamp)), writable_(true) {
    load();
}

Preferences::Preferences(std::filesystem::path folder, RunLoop& loop, FileStamp stamp)
    : file_(std::move(folder) / preferencesFileName), loop_(&loop), stamp_(std::move(stamp)), writable_(true) {
    load();
}

Preferences::~Preferences() {
    if (pendingWrite_) pendingWrite_->cancel();
    reportUnwritten(writeAtExit());
}

// What the file holds when a write or the start reads it under the lock.
struct Preferences::DiskState {
    bool unchanged = false;                      // the very bytes we last read or wrote
    std::optional<PreferenceDictionary> values;  // nullopt: no file (missing, or just set aside)
    bool mustWrite = false;                      // it holds entries we dropped: rewrite it
};

namespace {

std::filesystem::path lockFile(const std::filesystem::path& file) {
    return file.parent_path() / (file.filename().string() + ".lock");
}

// The lock's holder is another process, so it is waited for in real time,
// also when the run loop runs on virtual time; so is a file another program
// is writing.
Clock& realClock() {
    static SteadyClock clock;
    return clock;
}

// How the file is named in a log line: with the file a link leads to.
std::string described(const std::filesystem::path& file) {
    const std::filesystem::path target = resolvedWriteTarget(file);
    return target == file ? file.string() : file.string() + " (a link to " + target.string() + ")";
}

// A corrupt regular file behind a symbolic link is set aside beside itself so
// that the link keeps working; anything else at the path (a FIFO, a device, a
// link to one) is moved away as it is, never the thing it points to.
std::filesystem::path asidePath(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::status(file, ec)) ? resolvedWriteTarget(file) : file;
}

std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

bool Preferences::refusedToRoot(const RootOwnedFolder& folder) {
    const auto& why = folder.refused();
    if (!why) return false;
    if (writable_) {
        writable_ = false;
        logLine("Tembrel: preferences file " + described(*file_) + " is not root's own (" + *why +
                "); it is left as it is and preferences are kept in memory for this run");
    }
    return true;
}

// Root reaches the file through the folder it opened and judged, for as long as this lives.
class Preferences::ThroughFolder {
public:
    ThroughFolder(Preferences& prefs, const std::optional<RootOwnedFolder>& root) : prefs_(prefs) {
        if (root && root->isOpen()) prefs_.through_ = root->path() / preferencesFileName;
    }
    ~ThroughFolder() { prefs_.through_.reset(); }
    ThroughFolder(const ThroughFolder&) = delete;
    ThroughFolder& operator=(const ThroughFolder&) = delete;

private:
    Preferences& prefs_;
};

const std::filesystem::path& Preferences::onDisk() const { return through_ ? *through_ : *file_; }

std::string Preferences::shown(const std::filesystem::path& path) const {
    if (!through_) return path.string();
    return (file_->parent_path() / path.lexically_relative(through_->parent_path())).string();
}

void Preferences::reportLock(const FileLock& lock, bool atExit) {
    // At exit nothing is written later: reportUnwritten says what is lost instead.
    if (lock.busy() && !lockBusyLogged_ && !atExit) {
        logLine("Tembrel: preferences file " + file_->string() +
                " is locked by another process; changes are kept in memory and written once it is free");
    }
    lockBusyLogged_ = lock.busy();
}

void Preferences::reportUnwritten(Attempt attempt) {
    if (attempt == Attempt::done || attempt == Attempt::never || unwrittenReported_) return;
    unwrittenReported_ = true;
    const std::string what = counted(unwrittenChanges_, "change", "changes") + " (to " +
                             counted(changedKeys_.size(), "key", "keys") + ") could not be written";
    if (attempt == Attempt::lockBusy)
        logLine("Tembrel: preferences file " + file_->string() + " is still locked by another process; " + what);
    else
        logLine("Tembrel: preferences file " + file_->string() + ": " + what);
}

void Preferences::load() {
    std::optional<RootOwnedFolder> root;
    if (::geteuid() == 0) {
        root = RootOwnedFolder::open(file_->parent_path(), /*create=*/false);
        if (refusedToRoot(*root)) {
            // Read it if we may, but nothing on its way is followed for a write.
            const FileReading reading = readWholeFile(*file_, maxPreferencesFileSize);
            if (reading.status == FileReading::Status::ok) values_ = readPreferencesDocument(reading.bytes).values;
            return;
        }
        if (!root->isOpen()) return;  // no folder yet
    } else {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(file_->parent_path(), ec))) return;
    }
    const ThroughFolder through(*this, root);
    const FileLock lock(lockFile(onDisk()), realClock(), loop_ ? Duration::zero() : lockWaitLimit);
    reportLock(lock, /*atExit=*/false);
    if (lock.busy()) {
        // Writes are atomic, so what is there can be read; setting anything
        // aside waits for the first write, which happens under the lock.
        const FileReading reading = readWholeFile(onDisk(), maxPreferencesFileSize);
        if (reading.status == FileReading::Status::ok) values_ = readPreferencesDocument(reading.bytes).values;
        return;
    }
    // Without the lock another process may be writing one of them right now.
    if (lock.held()) removeStaleTemporaryFiles(onDisk());
    DiskState disk;
    // Waited for here, not on the loop: the stores take their values as soon as this returns.
    const Attempt read = readDocument(disk, /*waitInPlace=*/true);
    values_ = disk.values.value_or(PreferenceDictionary{});
    if (read == Attempt::changing) {
        // Looked at again shortly, under the lock, before anything is set aside.
        rereadDue_ = true;
        scheduleWrite(rereadPause, Pending::shortRetry);
    }
    if (read == Attempt::done && disk.mustWrite) {
        // Written now, so that the next start does not set aside another copy.
        const auto writing = writePreferencesDocumentLeavingOut(values_);
        if (auto error = writeFileAtomically(onDisk(), writing.text)) {
            logLine("Tembrel: could not write preferences to " + file_->string() + ": " + *error);
        } else {
            knownBytes_ = writing.text;
            knownValues_ = values_;
        }
    }
}

Preferences::Attempt Preferences::readDocument(DiskState& disk, bool waitInPlace) {
    FileReading reading = readWholeFile(onDisk(), maxPreferencesFileSize);
    PreferencesDocumentReading document;
    for (int look = 1;; ++look) {
        if (reading.foreign) {
            // Another user's file (a link planted at the path, or a run as root
            // in a user's folder): read, never replaced, set aside or written through.
            writable_ = false;
            if (reading.status == FileReading::Status::ok)
                disk.values = readPreferencesDocument(reading.bytes).values;
            logLine("Tembrel: preferences file " + described(*file_) +
                    " belongs to another user; it is left as it is and preferences are kept in memory for this run");
            return Attempt::never;
        }
        if (reading.status == FileReading::Status::ok && reading.bytes == knownBytes_) {
            disk.unchanged = true;
            disk.values = knownValues_;
            return Attempt::done;
        }
        if (reading.status == FileReading::Status::missing) {
            disk.unchanged = !knownBytes_;
            knownBytes_.reset();
            knownValues_.clear();
            return Attempt::done;
        }
        if (reading.status == FileReading::Status::denied) {
            // Most likely left by a run as another user: it holds the user's
            // settings, so it is neither set aside nor replaced.
            writable_ = false;
            logLine("Tembrel: preferences file " + file_->string() + " cannot be read (" + reading.error +
                    "); it is left as it is and preferences are kept in memory for this run");
            return Attempt::never;
        }
        if (reading.status != FileReading::Status::ok) break;  // not a small regular file: nothing to wait for
        document = readPreferencesDocument(reading.bytes);
        if (document.readable && document.droppedKeys.empty() && !document.repaired) {
            knownBytes_ = reading.bytes;
            knownValues_ = document.values;
            disk.values = std::move(document.values);
            return Attempt::done;
        }
        // Text that reads the same after a pause, not written meanwhile, is
        // what the file holds, not another program's rewrite caught halfway
        // (one rewriting in a loop may well be caught at the same point twice).
        if (reading.bytes == unreadableBytes_ && reading.modified == unreadableModified_) break;
        unreadableBytes_ = reading.bytes;
        unreadableModified_ = reading.modified;
        if (!waitInPlace || look == rereadLooks) {
            if (document.readable) disk.values = std::move(document.values);
            return Attempt::changing;
        }
        realClock().sleepFor(rereadPause);
        reading = readWholeFile(onDisk(), maxPreferencesFileSize);
    }

    // Whatever cannot be read is kept on disk under another name before the
    // file is ever replaced; the readable entries of a partly readable
    // document stay in use.
    const bool partly = reading.status == FileReading::Status::ok && document.readable;
    const std::string why = reading.status == FileReading::Status::ok ? "not a JSON object" : reading.error;
    const std::string stamp = stamp_ ? stamp_() : wallClockFileStamp();
    std::string asideError = "it cannot be moved";
    const auto aside = partly ? copyAside(resolvedWriteTarget(onDisk()), stamp, reading.bytes, &asideError)
                              : moveAside(asidePath(onDisk()), stamp);
    if (partly) disk.values = document.values;
    if (!aside) {
        // Tried again at the next write; nothing is written over it meanwhile.
        if (!asideFailing_) {
            logLine("Tembrel: preferences file " + file_->string() + " cannot be read as it is and cannot be set aside (" +
                    asideError + "); it is left as it is and tried again at the next change");
        }
        asideFailing_ = true;
        return Attempt::failed;
    }
    asideFailing_ = false;
    unreadableBytes_.reset();
    if (partly) {
        logLine("Tembrel: preferences file " + file_->string() +
                " has values that cannot be read as they are; the rest is kept and a copy was saved as " +
                shown(*aside));
        knownBytes_ = reading.bytes;
        knownValues_ = std::move(document.values);
        disk.mustWrite = true;
    } else {
        logLine("Tembrel: preferences file " + file_->string() + " cannot be read (" + why +
                "); it was moved to " + shown(*aside));
        knownBytes_.reset();
        knownValues_.clear();
    }
    return Attempt::done;
}

const PreferenceValue* Preferences::find(std::string_view key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

bool Preferences::contains(std::string_view key) const { return find(key) != nullptr; }

std::optional<PreferenceValue> Preferences::value(std::string_view key) const {
    if (const auto* v = find(key)) return *v;
    return std::nullopt;
}

std::optional<bool> Preferences::boolValue(std::string_view key) const { return strict<bool>(find(key)); }
std::optional<std::int64_t> Preferences::integerValue(std::string_view key) const {
    return strict<std::int64_t>(find(key));
}
std::optional<double> Preferences::realValue(std::string_view key) const { return strict<double>(find(key)); }
std::optional<std::string> Preferences::textValue(std::string_view key) const {
    return strict<std::string>(find(key));
}
std::optional<PreferenceData> Preferences::dataValue(std::string_view key) const {
    return strict<PreferenceData>(find(key));
}
std::optional<PreferenceArray> Preferences::arrayValue(std::string_view key) const {
    return strict<PreferenceArray>(find(key));
}
std::optional<PreferenceDictionary> Preferences::dictionaryValue(std::string_view key) const {
    return strict<PreferenceDictionary>(find(key));
}

bool Preferences::boolForKey(std::string_view key) const {
    const auto* v = find(key);
    return v != nullptr && boolConversion(*v);
}

std::int64_t Preferences::integerForKey(std::string_view key) const {
    const auto* v = find(key);
    return v == nullptr ? 0 : integerConversion(*v);
}

std::optional<std::string> Preferences::stringForKey(std::string_view key) const {
    const auto* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (auto s = v->getIf<std::string>()) return *s;
    if (auto n = v->getIf<std::int64_t>()) return std::to_string(*n);
    if (auto d = v->getIf<double>()) return shortestText(*d);
    return std::nullopt;
}

std::optional<float> Preferences::floatForKey(std::string_view key) const {
    const auto* v = find(key);
    if (v == nullptr) return std::nullopt;
    if (auto n = v->getIf<std::int64_t>()) return static_cast<float>(*n);
    if (auto d = v->getIf<double>()) {
        // Only doubles that round to a finite float read as one; 0x1.ffffffp+127
        // is halfway between the largest float and 2^128, where rounding overflows.
        if (!(std::fabs(*d) < 0x1.ffffffp+127)) return std::nullopt;
        return static_cast<float>(*d);
    }
    return std::nullopt;
}

bool Preferences::set(std::string_view key, PreferenceValue value) {
    if (!isWritablePreference(key, value)) {
        logLine("Tembrel: preference not stored, its value cannot be written: " + makeValidUtf8(key));
        return false;
    }
    if (const auto it = values_.find(key); it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
    changed(key);
    return true;
}

void Preferences::remove(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
    changed(key);
}

bool Preferences::flush() {
    if (pendingWrite_) {
        pendingWrite_->cancel();
        pendingWrite_.reset();
    }
    const Attempt attempt = writeAtExit();
    reportUnwritten(attempt);
    if (attempt == Attempt::done) return true;
    if (loop_ && attempt != Attempt::never)
        scheduleWrite(std::max(retryDelay_, seconds(1)), Pending::backoffRetry);
    return false;
}

Preferences::Attempt Preferences::writeAtExit() {
    Attempt attempt = writePending(lockWaitLimit, /*atExit=*/true);
    // A file another program was writing gets its pause, then one more look.
    if (attempt == Attempt::changing) {
        realClock().sleepFor(rereadPause);
        attempt = writePending(lockWaitLimit, /*atExit=*/true);
    }
    return attempt;
}

void Preferences::changed(std::string_view key) {
    // Recorded even when the value did not change here: another process may
    // have stored something else under the key since we read it.
    if (!file_) return;
    changedKeys_.emplace(key);
    ++unwrittenChanges_;
    unwrittenReported_ = false;
    if (!loop_) {
        writePending(lockWaitLimit);
        return;
    }
    // A write already waiting for the next turn or a short retry takes this change along.
    if (pendingWrite_ && pendingKind_ != Pending::backoffRetry) return;
    // The next turn, unless a write went out a moment ago: then the changes
    // of a slider drag gather into one write per minimumWriteInterval.
    Duration delay = Duration::zero();
    if (lastWriteAt_) delay = std::max(delay, *lastWriteAt_ + minimumWriteInterval - loop_->now());
    scheduleWrite(delay, Pending::write);
}

void Preferences::scheduleWrite(Duration delay, Pending kind) {
    if (pendingWrite_) pendingWrite_->cancel();
    pendingKind_ = kind;
    // The item is cancelled before this domain goes, so `this` is alive when it runs.
    auto write = [this] {
        pendingWrite_.reset();
        // Only tried: the main thread never waits for another process's lock.
        switch (writePending(Duration::zero())) {
            case Attempt::done:
                lastWriteAt_ = loop_->now();
                retryDelay_ = Duration::zero();
                break;
            case Attempt::lockBusy:
                scheduleWrite(lockRetryInterval, Pending::shortRetry);
                break;
            case Attempt::changing:
                scheduleWrite(rereadPause, Pending::shortRetry);
                break;
            case Attempt::failed:
                lastWriteAt_ = loop_->now();
                retryDelay_ = std::clamp(retryDelay_ * 2, seconds(1), seconds(60));
                scheduleWrite(retryDelay_, Pending::backoffRetry);
                break;
            case Attempt::never:
                break;
        }
    };
    pendingWrite_ = delay > Duration::zero() ? loop_->asyncAfter(delay, std::move(write)) : loop_->async(std::move(write));
}

Preferences::Attempt Preferences::writePending(Duration lockWait, bool atExit) {
    const Attempt attempt = writeOrReread(lockWait, atExit);
    // Told once the file and memory agree (a listener may set keys itself),
    // and not at exit, when nothing is left to follow them.
    if (!outsideKeys_.empty() && !atExit) {
        outsideChanges_.send(std::exchange(outsideKeys_, {}));
    }
    return attempt;
}

Cancellable Preferences::whenChangedOutside(std::vector<std::string> keys, std::function<void()> reload) const {
    return outsideChanges_.sink([keys = std::move(keys), reload = std::move(reload)](const std::set<std::string>& changed) {
        if (std::any_of(keys.begin(), keys.end(), [&](const std::string& key) { return changed.contains(key); }))
            reload();
    });
}

void Preferences::noteOutsideChanges(const PreferenceDictionary& before) {
    // Keys changed here kept their values in the merge, so they never count.
    for (const auto& [key, value] : values_) {
        const auto it = before.find(key);
        if (it == before.end() || it->second != value) outsideKeys_.insert(key);
    }
    for (const auto& [key, value] : before)
        if (values_.find(key) == values_.end()) outsideKeys_.insert(key);
}

Preferences::Attempt Preferences::writeOrReread(Duration lockWait, bool atExit) {
    if (changedKeys_.empty() && !rereadDue_) return Attempt::done;
    if (!file_ || !writable_) return Attempt::never;

    const std::filesystem::path folder = file_->parent_path();
    std::optional<RootOwnedFolder> root;
    bool folderMissing = false;
    if (::geteuid() == 0) {
        root = RootOwnedFolder::open(folder, /*create=*/false);
        folderMissing = !root->isOpen() && !root->refused();
    } else {
        std::error_code ec;
        folderMissing = !std::filesystem::exists(std::filesystem::symlink_status(folder, ec));
    }
    if (folderMissing && values_.empty()) {
        changedKeys_.clear();  // only removals, and nothing on disk to remove them from
        unwrittenChanges_ = 0;
        rereadDue_ = false;
        return Attempt::done;
    }
    if (root && folderMissing) root = RootOwnedFolder::open(folder, /*create=*/true);
    if (root && refusedToRoot(*root)) return Attempt::never;
    if (!root) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    const ThroughFolder through(*this, root);

    const FileLock lock(lockFile(onDisk()), realClock(), lockWait);
    reportLock(lock, atExit);
    if (lock.busy()) return Attempt::lockBusy;
    DiskState disk;
    const Attempt read = readDocument(disk, /*waitInPlace=*/!loop_);
    rereadDue_ = read == Attempt::changing;
    if (read != Attempt::done) return read;
    if (!disk.unchanged && disk.values) {
        // Someone else wrote: their keys win except the ones changed here.
        PreferenceDictionary merged = *disk.values;
        for (const auto& key : changedKeys_) {
            if (const auto it = values_.find(key); it != values_.end())
                merged.insert_or_assign(key, it->second);
            else if (const auto old = merged.find(key); old != merged.end())
                merged.erase(old);
        }
        std::swap(values_, merged);
        noteOutsideChanges(merged);
    }
    const bool same = disk.values ? values_ == *disk.values : values_.empty();
    if (same && !disk.mustWrite) {
        changedKeys_.clear();
        unwrittenChanges_ = 0;
        return Attempt::done;
    }

    const auto writing = writePreferencesDocumentLeavingOut(values_);
    reportLeftOut(writing.leftOut);
    if (auto error = writeFileAtomically(onDisk(), writing.text)) {
        if (!failing_) logLine("Tembrel: could not write preferences to " + file_->string() + ": " + *error);
        failing_ = true;
        return Attempt::failed;
    }
    failing_ = false;
    knownBytes_ = writing.text;
    knownValues_ = values_;
    for (const auto& key : writing.leftOut) knownValues_.erase(key);
    changedKeys_.clear();
    unwrittenChanges_ = 0;
    return Attempt::done;
}

void Preferences::reportLeftOut(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        if (!reportedKeys_.insert(key).second) continue;
        logLine("Tembrel: preference left out of the file, its value cannot be written: " + makeValidUtf8(key));
    }
}

}  // namespace tembrel
