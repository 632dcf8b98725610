/*
 * Exercises how the library starts, stops and refuses work, in two ways. The StartUp tests run it
 * inside the test process: it is stopped around each test, log lines are collected by a Recorder,
 * and a fake host framework counts references and requests so that leaks show. The StartUpOfAHost
 * tests instead launch a separate small host program, since a limit on threads or the moment at
 * which log4cplus is loaded concerns a whole process. They judge it by its exit code, its printed
 * text and the files it leaves.
 */
#include "tests/Support/Command.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/MxfCheckers.h"
#include "tests/Support/ProcessLimits.h"
#include "tests/Support/RecordingAppender.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Components/IUzoComponentFactory.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/Library.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

using namespace Vantrel;
using testing::Contains;
using TestSupport::Recorder;
using Utilities::KivInitializer;

// The library's state is global to the process, so it is stopped both before and after each test.
// A test may therefore end, or fail, with the library still running without disturbing the next
// one.
class StartUp : public testing::Test {
protected:
    StartUp() { TestSupport::stopLibrary(); }
    ~StartUp() override { TestSupport::stopLibrary(); }
};

/// A host's component framework that has no classes.
struct HostObject final : IUzoComponentFactory {
    // Hands out this object for the base interface, and for the factory interface only while
    // isFactory is set. Otherwise the caller gets a null pointer and NoInterface.
    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        const bool known = interfaceId == IID_IUzoUnknown || (isFactory && interfaceId == IID_IUzoComponentFactory);
        *object = known ? this : nullptr;
        // The bool adds 1 or 0: an interface handed out carries a reference that the caller has to
        // release, and a refusal carries none.
        references += known;
        return known ? UzoResult_OK : UzoResult_NoInterface;
    }
    std::uint32_t AddRef() override { return ++references; }
    // Nothing is deleted at zero, because the tests keep the object on their stack.
    std::uint32_t Release() override { return --references; }
    // Finds no class, but counts the request, which proves that the library asked this framework.
    UzoResult CreateComponent(const _uzoUID&, IUzoUnknown*, const _uzoUID&, void**) override
    {
        ++requests;
        return UzoResult_NotFound;
    }
    UzoResult EnumerateDefinitions(const _uzoUID&, IUzoEnumerator**) override { return UzoResult_NotFound; }

    // Cleared by a test to play a host object that offers no factory.
    bool isFactory = true;
    // Starts at 0 and leaves out the test's own hold, so 0 after shutdown means that the library
    // gave back every reference it took.
    std::uint32_t references = 0;
    int requests = 0;
};

TEST_F(StartUp, LogsItsStepsInOrderAndCanBeRepeated)
{
    const std::vector<std::string> steps = {
        "Vantrel initialization started.",
        "Curl library initialized.",
        "Xerces and Xalan initialized.",
        "Successfully initialized Moravel library.",
        "Tolq Feature Registry initialized.",
        "Vantrel starting initialize settings from default settings.",
        "Vantrel settings initialized.",
        "Vantrel has activated Tolq static feature: /Vantrel/Tolq/Static/DummyToggle.",
        "Started JovixOzmHost and internal Uzo Host.",
        "Kestrix initialized.",
        "Transform factories registered.",
        "Vantrel initialized."};
    // Later rounds show that shutting down resets enough for the whole sequence to be logged
    // again, with a new recorder each time.
    for (int round = 0; round < 3; ++round) {
        const Recorder recorder;
        initializeWithLogger(recorder.shared);
        std::vector<std::string> logged;
        for (const auto& event : recorder->events) {
            // log4cplus levels rise with severity, so this rejects warnings and errors among all
            // the events, not just the listed steps.
            EXPECT_LT(event.level, log4cplus::WARN_LOG_LEVEL) << event.message;
            // Messages outside the list are passed over. A listed step that is missing, repeated
            // or out of order still makes the comparison fail.
            if (std::count(steps.begin(), steps.end(), event.message))
                logged.push_back(event.message);
        }
        EXPECT_EQ(logged, steps);

        // Settings that fail to parse are refused while the library runs, and must spoil neither
        // the shutdown below nor the next round's start.
        const std::string invalid = TestSupport::settingsDocument("<Unknown/>");
        EXPECT_THROW(KivInitializer::getInstance().initializeSettings(invalid.data(), invalid.size()),
                     Exceptions::ParseError);
        uninitialize();
        EXPECT_TRUE(recorder->isClosed());
    }
}

TEST_F(StartUp, WithoutAnAppenderDiscardsItsLogAndCanRunTwice)
{
    initialize(nullptr);
    // A second start with no shutdown between must be accepted.
    initialize(nullptr);
    const Recorder late;
    Utilities::Logger::getInstance().plugAppender(late.shared);
    KivInitializer::getInstance().config().setMaxAllowedCutPrecharge(100);
    // ElementsAre wants exactly this one message, so nothing logged by the two starts may reach
    // the late appender.
    EXPECT_THAT(late->messages(), testing::ElementsAre("Config::setMaxAllowedCutPrecharge - 100"));
}

TEST_F(StartUp, UsesTheComponentFrameworkOfTheHostUntilShutDown)
{
    HostObject host;
    const Recorder recorder;
    initializeWithLogger(recorder.shared, &host);
    EXPECT_THAT(recorder->messages(), Contains("Started JovixOzmHost with given Uzo Plugin Host."));
    EXPECT_GT(host.requests, 0);
    // Has to come before the test returns: host is a local and is gone by the time the fixture's
    // destructor stops the library.
    uninitialize();
    EXPECT_EQ(host.references, 0u);
}

TEST_F(StartUp, AFailureCanBeUndoneAndLeavesItsLogForTheNextAppender)
{
    HostObject host;
    // The object now answers for the base interface alone, so the start fails when it needs the
    // factory.
    host.isFactory = false;
    EXPECT_THROW_MESSAGE(initialize(&host), Exceptions::InvalidState, L"UzoComponentFactory is not registered.");
    const Recorder recorder;
    Utilities::Logger::getInstance().plugAppender(recorder.shared);
    // This step was logged before the failure, with no appender plugged yet, so it must have been
    // kept for this one.
    EXPECT_THAT(recorder->messages(), Contains("Vantrel settings initialized."));

    // A start that failed halfway is undone by the same call as a complete one, including the
    // references to the host.
    uninitialize();
    EXPECT_EQ(host.references, 0u);
    EXPECT_NO_THROW(initialize());
}

TEST_F(StartUp, TheInstanceNameNeedsAStartedLibraryAndAText)
{
    EXPECT_THROW_MESSAGE(setInstanceName(L"early"), Exceptions::OperationNotAllowed, L"has to be initialized");
    initialize();
    EXPECT_THROW_MESSAGE(setInstanceName(nullptr), Exceptions::OperationNotAllowed, L"Correct instance name");
    setInstanceName(L"ingest");
    // Empty text is ignored without an exception, unlike a null pointer, and the earlier name
    // stays.
    setInstanceName(L"");
    EXPECT_EQ(KivInitializer::getInstance().instanceName(), L"ingest");
    uninitialize();
    EXPECT_THROW(setInstanceName(L"late"), Exceptions::OperationNotAllowed);
}

TEST_F(StartUp, AJobNeedsAStartedLibraryAndSaysSo)
{
    JobDefinition job;
    job.setupFileBasedInput().pushBackMediaFilePath(L"/media/in.mxf");
    EXPECT_THROW_MESSAGE(IOFactory::getInstance().createMediaSession(job), Exceptions::OperationNotAllowed,
                         L"The library is not initialized: call Vantrel::initialize");
    // Started and stopped again must be refused just as never started was.
    initialize();
    uninitialize();
    EXPECT_THROW_MESSAGE(IOFactory::getInstance().createMediaSession(job), Exceptions::OperationNotAllowed,
                         L"not initialized");
}

/// What a host is told of a thread of its job that the system refused.
constexpr char jobThreadRefused[] = "error: The system refused a thread for [^\n]* \\(Resource temporarily "
                                    "unavailable\\): the process is at its limit of threads, or of memory for "
                                    "their stacks\\.\n";

TEST(StartUpOfAHost, AtItsLimitOfThreadsFailsTheJobNamingTheThreadRatherThanEndingAsItLoads)
{
    // The host links the library alone, as one that gives it no appender may: loading the library then starts no
    // thread, and the first threads that the job starts are refused in turn.
    using namespace TestSupport;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 6, .channels = 2});
    // Drops the header lines of framemd5 and cuts each other line after its last comma, so "0, 0,
    // 0, 1, 500, ab12" becomes "ab12". Timestamps then play no part in the comparison.
    const auto pictureChecksums = [](const std::string& path) {
        return outputOf("ffmpeg -v error -i " + shellQuoted(path) +
                        " -map 0:v -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
    };
    for (const unsigned allowed : {0u, 1u, 2u, 16u}) {
        SCOPED_TRACE(testing::Message() << allowed << " threads");
        const TempDirectory folder;
        const std::string target = folder.file("out.mxf");
        // Standard error is joined to the output, so that the host's error text can be checked.
        const CommandResult result = runCommand(threadsAllowed(allowed) + VANTREL_BARE_HOST " " + shellQuoted(clip) +
                                                    " " + shellQuoted(target) + " 2>&1",
                                                std::chrono::seconds(120));
        if (allowed < 16) {
            EXPECT_EQ(result.exitCode, 1) << result.output;
            EXPECT_THAT(result.output, testing::MatchesRegex(jobThreadRefused));
            // A refused job must not leave even a partial target behind.
            EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
        } else {
            ASSERT_EQ(result.exitCode, 0) << result.output;
            expectPlayableMxf(target);
            EXPECT_EQ(pictureChecksums(target), pictureChecksums(clip));
        }
    }
}

TEST(StartUpOfAHost, ThatLoadsLog4cplusAfterTheStartAndReadsTheLogThroughItAloneLeavesNoLineKept)
{
    // The host's plug-in brings log4cplus and gives the library's logger an appender through log4cplus, asking the
    // library only for the logger. A cache of the lines for a first appender to be plugged grew with the log for as
    // long as the host ran; such an appender, plugged after the job, was handed every line of it.
    using namespace TestSupport;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 6, .channels = 2});
    const TempDirectory folder;
    const CommandResult result = runCommand(VANTREL_BARE_HOST " --late-log " + shellQuoted(clip) + " " +
                                                shellQuoted(folder.file("out.mxf")) + " 2>&1",
                                            std::chrono::seconds(120));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    long read = 0;
    // Starts at -1 so that a number never read cannot pass for the expected 0.
    long handedOn = -1;
    ASSERT_EQ(std::sscanf(result.output.c_str(), "read %ld, handed on %ld", &read, &handedOn), 2) << result.output;
    EXPECT_GT(read, 10) << "the reader had no lines of the job";
    EXPECT_EQ(handedOn, 0);
    expectPlayableMxf(folder.file("out.mxf"));
}

TEST(StartUpOfAHost, ThatTurnsOnThePerformanceLogsAtItsLimitOfThreadsIsToldSoRatherThanEnded)
{
    // The logs write through log4cplus, which the library then loads, once it has seen the four threads of
    // log4cplus's pool started and gone. The stand-in counts every thread started, so those of the trial count too:
    // from 8 on, the threads of the job are refused in turn, the one that samples its queues for the logs among them.
    using namespace TestSupport;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 6, .channels = 2});
    const std::string poolRefused = "error: The system refused a thread of the pool that log4cplus starts as it is "
                                    "loaded, for the performance logs (Resource temporarily unavailable): the "
                                    "process is at its limit of threads, or of memory for their stacks.\n";
    // Four trial threads and four of the pool make 8. With 0 or 3 the trial itself is refused;
    // with 8 to 11 the pool starts and a thread of the job is refused; 16 is enough for all.
    for (const unsigned allowed : {0u, 3u, 8u, 9u, 10u, 11u, 16u}) {
        SCOPED_TRACE(testing::Message() << allowed << " threads");
        const TempDirectory folder;
        const std::string logs = folder.file("logs");
        std::filesystem::create_directory(logs);
        // The assignments hold for this command only. AppData points into the temporary folder,
        // where the performance log is looked for below.
        const CommandResult result =
            runCommand("ProgramData= AppData=" + shellQuoted(logs) + " " + threadsAllowed(allowed) +
                           VANTREL_BARE_HOST " --performance-logs " + shellQuoted(clip) + " " +
                           shellQuoted(folder.file("out.mxf")) + " 2>&1",
                       std::chrono::seconds(120));
        if (allowed < 16) {
            EXPECT_EQ(result.exitCode, 1) << result.output;
            if (allowed < 8)
                EXPECT_EQ(result.output, poolRefused);
            else
                EXPECT_THAT(result.output, testing::MatchesRegex(jobThreadRefused));
            // Only the target is checked, as the folder is never empty here: it holds the logs
            // directory made above.
            EXPECT_FALSE(std::filesystem::exists(folder.file("out.mxf")));
        } else {
            ASSERT_EQ(result.exitCode, 0) << result.output;
            expectPlayableMxf(folder.file("out.mxf"));
            EXPECT_THAT(readFile(logs + "/Zuvo/Kiv/Perf_bare_Read.log"),
                        testing::HasSubstr("**** Start working with File : "));
        }
    }
}

} // namespace
