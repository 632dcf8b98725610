// A plug-in of the bare host that brings log4cplus into the process after the library has started, and reads the
// library's log through log4cplus alone: it gives the logger "Vantrel" an appender of its own rather than plugging
// one into the library.

#include <Vantrel/Logger.h>

#include <log4cplus/appender.h>
#include <log4cplus/logger.h>

#include <atomic>

namespace {

/// Counts the lines that it is given.
class CountingAppender final : public log4cplus::Appender {
public:
    ~CountingAppender() override { destructorImpl(); }

    void close() override {}

    std::atomic<long> lines{0};

private:
    void append(const log4cplus::spi::InternalLoggingEvent&) override { ++lines; }
};

CountingAppender* g_reader = nullptr;

} // namespace

extern "C" [[gnu::visibility("default")]] void lateLogAttachReader()
{
    g_reader = new CountingAppender;
    Vantrel::Utilities::Logger::getInstance().getLogger().addAppender(log4cplus::SharedAppenderPtr(g_reader));
}

/// The lines that the reader had, and those of them that an appender plugged now is handed.
extern "C" [[gnu::visibility("default")]] void lateLogCount(long* read, long* handedOn)
{
    *read = g_reader->lines;
    const log4cplus::SharedAppenderPtr later(new CountingAppender);
    Vantrel::Utilities::Logger::getInstance().plugAppender(later);
    *handedOn = static_cast<CountingAppender&>(*later).lines;
    Vantrel::Utilities::Logger::getInstance().removeAppender(later);
}
