/*
 * Routes every log record to one process-wide sink held in an atomic pointer, falling back to a
 * stderr sink created on first use when none is installed. logLine and Logger::log each build a
 * LogRecord and hand it to whichever sink is current at that moment. A capturing sink restores,
 * when destroyed, the sink installed at its construction, so nested capturing sinks must end in
 * reverse order.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>

namespace tembrel {

namespace {

StderrLogSink& stderrSink() {
    static StderrLogSink sink;
    return sink;
}

std::atomic<LogSink*> installed{nullptr};

// Maps levels to syslog priorities: debug 7, info 6, notice 5, error 3, fault 2. A value outside
// the enum gets 5.
int syslogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return 7;
        case LogLevel::info: return 6;
        case LogLevel::notice: return 5;
        case LogLevel::error: return 3;
        case LogLevel::fault: return 2;
    }
    return 5;
}

}  // namespace

void StderrLogSink::write(const LogRecord& record) {
    std::string text = "<" + std::to_string(syslogPriority(record.level)) + ">";
    // A line entry prints only the prefix and the message, so a notice line "hi" becomes "<5>hi".
    // A structured entry inserts "[subsystem:category] " before the message.
    if (!record.isLine) text += "[" + record.subsystem + ":" + record.category + "] ";
    text += record.message;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
}

CapturingLogSink::CapturingLogSink() : previous_(installed.load()) { setLogSink(this); }

CapturingLogSink::~CapturingLogSink() { setLogSink(previous_); }

void CapturingLogSink::write(const LogRecord& record) {
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

std::vector<LogRecord> CapturingLogSink::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

std::vector<std::string> CapturingLogSink::lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.isLine) out.push_back(r.message);
    return out;
}

void CapturingLogSink::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

void setLogSink(LogSink* sink) { installed.store(sink); }

LogSink* currentLogSink() {
    LogSink* sink = installed.load();
    return sink ? sink : &stderrSink();
}

void logLine(std::string_view text) {
    LogRecord r;
    r.isLine = true;
    r.message = std::string(text);
    currentLogSink()->write(r);
}

void Logger::log(LogLevel level, std::string_view message) const {
    LogRecord r;
    r.subsystem = subsystem_;
    r.category = category_;
    r.level = level;
    r.message = std::string(message);
    currentLogSink()->write(r);
}

}  // namespace tembrel
