/*
 * Checks how the process-wide logger hands events to appenders that a host plugs in: who receives
 * the events logged before any plugging, what removal and destruction leave behind, and when a
 * line is composed at all. Events enter through the library's macros, through log4cplus loggers of
 * other layers or through a plug-in component, and are read back from recording appenders. As the
 * logger is shared, the fixture stops the library before each test and destroys the logger after
 * it.
 */
#include "Kiv/Log.h"
#include "Library/JovixHostLogger.h"
#include "platform/Components/UzoPtr.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/RecordingAppender.h"

#include <Vantrel/Logger.h>

#include <gmock/gmock.h>
#include <log4cplus/logger.h>
#include <log4cplus/nullappender.h>

#include <algorithm>
#include <thread>

namespace {

using namespace Vantrel::Utilities;
using testing::ElementsAre;
using TestSupport::Recorder;

/// Each test has a new logger, and no library around it.
class Logging : public testing::Test {
protected:
    Logging() { TestSupport::stopLibrary(); }

    ~Logging() override
    {
        // log4cplus keeps a logger and its level by name beyond a test, so without this reset the
        // WARN or TRACE set in one test would filter the events of the next.
        Logger::getInstance().getLogger().setLogLevel(log4cplus::NOT_SET_LOG_LEVEL);
        Logger::destroyInstance();
    }
};

TEST_F(Logging, OnlyTheFirstAppenderReceivesTheEarlierEventsOfAllLayers)
{
    Logger& logger = Logger::getInstance();
    VANTREL_LOG_DEBUG(L"below the threshold");
    VANTREL_LOG_INFO(L"early é");
    log4cplus::Logger::getInstance("Moravel").log(log4cplus::WARN_LOG_LEVEL, "AAF");

    const Recorder first;
    const Recorder second;
    // Set before the plugging, so that it already holds when the earlier events arrive. The debug
    // line is below INFO and is missing from the expected messages.
    first->setThreshold(log4cplus::INFO_LOG_LEVEL);
    logger.plugAppender(first.shared);
    logger.plugAppender(second.shared);
    log4cplus::Logger::getInstance("IMFSDK").log(log4cplus::WARN_LOG_LEVEL, "IMF");
    logger.removeAppender(first.shared);
    VANTREL_LOG_INFO(L"late");
    EXPECT_THAT(first->messages(), ElementsAre("early é", "AAF", "IMF"));
    EXPECT_THAT(second->messages(), ElementsAre("IMF", "late"));

    Logger::destroyInstance();
    // Destruction closes the appenders that are still plugged in; one that was removed earlier
    // stays open.
    EXPECT_FALSE(first->isClosed());
    EXPECT_TRUE(second->isClosed());
    for (const char* name : {"Vantrel", "Moravel", "IMFSDK"})
        EXPECT_TRUE(log4cplus::Logger::getInstance(name).getAllAppenders().empty()) << name;
}

TEST_F(Logging, AppendersPluggedOnTwoThreadsAtOnceAreBothAttachedAndOneHasTheEarlierEvents)
{
    Logger& logger = Logger::getInstance();
    VANTREL_LOG_INFO(L"early");
    const Recorder first;
    const Recorder second;
    std::thread other([&] { logger.plugAppender(second.shared); });
    logger.getLogger();
    logger.plugAppender(first.shared);
    other.join();
    VANTREL_LOG_INFO(L"late");

    const auto count = [](const Recorder& recorder, const std::string& message) {
        const std::vector<std::string> messages = recorder->messages();
        return std::count(messages.begin(), messages.end(), message);
    };
    // Which thread plugs in first is left open, so only the sum is fixed: 1 + 0 or 0 + 1.
    EXPECT_EQ(count(first, "early") + count(second, "early"), 1);
    EXPECT_EQ(count(first, "late"), 1);
    EXPECT_EQ(count(second, "late"), 1);
}

TEST_F(Logging, LinesAreComposedOnlyForAReaderAtTheLevelThatTheHostSets)
{
    using Kiv::Log::isEnabled, Kiv::Log::Level;
    Logger& logger = Logger::getInstance();
    logger.plugAppender(log4cplus::SharedAppenderPtr(new log4cplus::NullAppender));
    // A null appender discards what it gets, so it doesn't count as a reader, even for errors.
    EXPECT_FALSE(isEnabled(Level::Error));

    const Recorder atRoot;
    log4cplus::Logger::getRoot().addAppender(atRoot.shared);
    EXPECT_TRUE(isEnabled(Level::Info));
    logger.getLogger().setLogLevel(log4cplus::WARN_LOG_LEVEL);
    EXPECT_FALSE(isEnabled(Level::Info));
    VANTREL_LOG_WARN(L"heard");
    // The fixture doesn't touch the root logger, so an appender left there would count as a reader
    // in later tests.
    log4cplus::Logger::getRoot().removeAppender(atRoot.shared);
    EXPECT_THAT(atRoot->messages(), ElementsAre("heard"));
}

TEST_F(Logging, PlugInLinesKeepTheirSourceAndGetTheGravestLevelOfTheirBits)
{
    using namespace log4cplus;
    const Recorder recorder;
    Vantrel::Utilities::Logger& logger = Vantrel::Utilities::Logger::getInstance();
    logger.plugAppender(recorder.shared);
    logger.getLogger().setLogLevel(TRACE_LOG_LEVEL);
    const UzoPtr<IUzoUnknown> component(JovixHostLogger::create());

    const std::pair<_uzoDebugLevel, LogLevel> cases[] = {
        {0x03, ERROR_LOG_LEVEL}, {0x12, WARN_LOG_LEVEL}, {0x14, TRACE_LOG_LEVEL}, {0x0C, INFO_LOG_LEVEL},
        {0x08, DEBUG_LOG_LEVEL}, {0x20, WARN_LOG_LEVEL}, {0, OFF_LOG_LEVEL}};
    for (const auto& [bits, level] : cases) {
        recorder->events.clear();
        uzoQuery<IVoskLogging>(component)->logWrite(bits, L"Plug-in", nullptr, 0, L"text");
        // With no bit set the event still arrives, as OFF_LOG_LEVEL is above the logger's TRACE.
        EXPECT_THAT(recorder->events, ElementsAre(testing::FieldsAre("Plug-in", level, "text"))) << bits;
    }
}

} // namespace
