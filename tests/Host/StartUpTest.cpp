#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/RecordingAppender.h"

#include <Vantrel/Components/IUzoComponentFactory.h>
#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/Library.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using namespace Vantrel;
using testing::Contains;
using TestSupport::Recorder;
using Utilities::KivInitializer;

class StartUp : public testing::Test {
protected:
    StartUp() { TestSupport::stopLibrary(); }
    ~StartUp() override { TestSupport::stopLibrary(); }
};

/// A host's component framework that has no classes.
struct HostObject final : IUzoComponentFactory {
    UzoResult QueryInterface(const _uzoUID& interfaceId, void** object) override
    {
        const bool known = interfaceId == IID_IUzoUnknown || (isFactory && interfaceId == IID_IUzoComponentFactory);
        *object = known ? this : nullptr;
        references += known;
        return known ? UzoResult_OK : UzoResult_NoInterface;
    }
    std::uint32_t AddRef() override { return ++references; }
    std::uint32_t Release() override { return --references; }
    UzoResult CreateComponent(const _uzoUID&, IUzoUnknown*, const _uzoUID&, void**) override
    {
        ++requests;
        return UzoResult_NotFound;
    }
    UzoResult EnumerateDefinitions(const _uzoUID&, IUzoEnumerator**) override { return UzoResult_NotFound; }

    bool isFactory = true;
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
    for (int round = 0; round < 3; ++round) {
        const Recorder recorder;
        initializeWithLogger(recorder.shared);
        std::vector<std::string> logged;
        for (const auto& event : recorder->events) {
            EXPECT_LT(event.level, log4cplus::WARN_LOG_LEVEL) << event.message;
            if (std::count(steps.begin(), steps.end(), event.message))
                logged.push_back(event.message);
        }
        EXPECT_EQ(logged, steps);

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
    initialize(nullptr);
    const Recorder late;
    Utilities::Logger::getInstance().plugAppender(late.shared);
    KivInitializer::getInstance().config().setMaxAllowedCutPrecharge(100);
    EXPECT_THAT(late->messages(), testing::ElementsAre("Config::setMaxAllowedCutPrecharge - 100"));
}

TEST_F(StartUp, UsesTheComponentFrameworkOfTheHostUntilShutDown)
{
    HostObject host;
    const Recorder recorder;
    initializeWithLogger(recorder.shared, &host);
    EXPECT_THAT(recorder->messages(), Contains("Started JovixOzmHost with given Uzo Plugin Host."));
    EXPECT_GT(host.requests, 0);
    uninitialize();
    EXPECT_EQ(host.references, 0u);
}

TEST_F(StartUp, AFailureCanBeUndoneAndLeavesItsLogForTheNextAppender)
{
    HostObject host;
    host.isFactory = false;
    EXPECT_THROW_MESSAGE(initialize(&host), Exceptions::InvalidState, L"UzoComponentFactory is not registered.");
    const Recorder recorder;
    Utilities::Logger::getInstance().plugAppender(recorder.shared);
    EXPECT_THAT(recorder->messages(), Contains("Vantrel settings initialized."));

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
    initialize();
    uninitialize();
    EXPECT_THROW_MESSAGE(IOFactory::getInstance().createMediaSession(job), Exceptions::OperationNotAllowed,
                         L"not initialized");
}

} // namespace
