#pragma once

#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include <string>
#include <vector>

namespace TestSupport {

/// A host's appender that keeps what it is given. Read it only while nothing logs.
class RecordingAppender final : public log4cplus::Appender {
public:
    struct Event {
        std::string loggerName;
        log4cplus::LogLevel level;
        std::string message;
    };

    ~RecordingAppender() override { destructorImpl(); }

    void close() override { closed = true; }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const Event& event : events)
            texts.push_back(event.message);
        return texts;
    }

    std::vector<Event> events;

private:
    void append(const log4cplus::spi::InternalLoggingEvent& event) override
    {
        events.push_back({event.getLoggerName(), event.getLogLevel(), event.getMessage()});
    }
};

/// Owns a new `RecordingAppender`: `shared` is for plugging, `->` for reading.
struct Recorder {
    log4cplus::SharedAppenderPtr shared{new RecordingAppender};

    RecordingAppender* operator->() const { return static_cast<RecordingAppender*>(shared.get()); }
};

} // namespace TestSupport
