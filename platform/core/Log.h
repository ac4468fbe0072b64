#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tembrel {

enum class LogLevel { debug, info, notice, error, fault };

// One log entry. A line entry is the plain "Tembrel: ..." program log; the
// others are structured entries with a subsystem and a category.
struct LogRecord {
    bool isLine = false;
    std::string subsystem;
    std::string category;
    LogLevel level = LogLevel::notice;
    std::string message;

    bool operator==(const LogRecord&) const = default;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const LogRecord& record) = 0;
};

// Writes to stderr; under systemd the journal picks that up with the level
// given as a "<N>" priority prefix.
class StderrLogSink final : public LogSink {
public:
    void write(const LogRecord& record) override;
};

// Installs itself as the sink for its lifetime and keeps what was logged (tests).
class CapturingLogSink final : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    void write(const LogRecord& record) override;
    std::vector<LogRecord> records() const;
    std::vector<std::string> lines() const;  // messages of the line entries, in order
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogRecord> records_;
    LogSink* previous_;
};

void setLogSink(LogSink* sink);  // nullptr restores stderr
LogSink* currentLogSink();

// The plain program log. The text is written as given, never as a format.
void logLine(std::string_view text);

// A structured logger for one subsystem and category. Messages are composed by
// the caller and written as plain text.
class Logger {
public:
    Logger(std::string subsystem, std::string category)
        : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

    void log(LogLevel level, std::string_view message) const;
    void error(std::string_view message) const { log(LogLevel::error, message); }
    void fault(std::string_view message) const { log(LogLevel::fault, message); }

private:
    std::string subsystem_;
    std::string category_;
};

}  // namespace tembrel
