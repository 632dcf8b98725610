/*
 * Drives whole jobs of the library for tests, from the set-up of the file assets to the reading of
 * the results. `run()` goes through `manager()`, which goes through `session()`, and these two
 * create their object on first use and keep it. What the job definition and the public fields say
 * must therefore be settled before the first call that needs it. The object is its own notifier:
 * the callbacks record progress, warnings and states while the job runs.
 */
#include "tests/Support/HostJob.h"

#include "tests/Support/CheckText.h"
#include "tests/Support/Command.h"
#include "tests/Support/LibraryTest.h"

#include <Vantrel/IProgress.h>
#include <Vantrel/IWarning.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/ProcessingState.h>

#include <atomic>
#include <codecvt>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace TestSupport {

using namespace Vantrel;

namespace {

using Utf8 = std::wstring_convert<std::codecvt_utf8<wchar_t>>;

void setUpOp1a(FileBasedAsset& asset, const std::string& path)
{
    asset.assetKind(AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    asset.pushBackMediaFilePath(wide(path).c_str());
}

} // namespace

// An unset variable means the default profile. Other text, even an empty value, throws, so a
// misspelt profile cannot pass for a run in the default one.
ChainProcessing::MemoryProfileMode memoryProfileOfTheRun()
{
    const char* name = std::getenv("VANTREL_TEST_MEMORY_PROFILE");
    const std::string profile = name ? name : "default";
    if (profile == "minimal")
        return ChainProcessing::MEMORY_PROFILE_MINIMAL;
    if (profile == "reduced")
        return ChainProcessing::MEMORY_PROFILE_REDUCED;
    if (profile == "default")
        return ChainProcessing::MEMORY_PROFILE_DEFAULT;
    throw std::invalid_argument("VANTREL_TEST_MEMORY_PROFILE is minimal, reduced or default, not " + profile);
}

// The converter is built without an error string to fall back on, so text that is not valid UTF-8
// throws `std::range_error`.
std::wstring wide(const std::string& text)
{
    return Utf8().from_bytes(text);
}

std::string narrow(const std::wstring& text)
{
    return Utf8().to_bytes(text);
}

UserProductInfo testProduct()
{
    return {L"Test Company",
            L"Test Product",
            L"tests",
            {2, 1, 0, 17, ProductVersion::RELEASE_BETA},
            L"01234567-89ab-4def-8123-456789abcdef"};
}

// `children` goes in as it stands, so it must be well-formed XML with its special characters
// already escaped. Children without a prefix fall into the root's default namespace.
std::string presetsDocument(const std::string& children, const std::string& root)
{
    return "<" + root + " xmlns='urn:ZUVO:Vantrel:PresetsAndOverrides' xmlns:qvct='urn:ZUVO:Vantrel:CommonTypes'>" +
           children + "</" + root + ">";
}

std::string channelStructure(int tracks, int channelsPerTrack)
{
    return "<ContainerConstraints><TargetAudioChannelStructure><NumberOfAudioTracks>" + std::to_string(tracks) +
           "</NumberOfAudioTracks><ChannelsPerAudioTrack>" + std::to_string(channelsPerTrack) +
           "</ChannelsPerAudioTrack></TargetAudioChannelStructure></ContainerConstraints>";
}

HostJob::HostJob(const std::string& inputPath, const std::string& targetPath)
{
    startLibrary();
    if (!inputPath.empty())
        setUpOp1a(job.setupFileBasedInput(), inputPath);
    // With no path here, the caller can still set a target up on `job`, as `pullAll` does with a
    // pull target.
    if (!targetPath.empty())
        setUpOp1a(job.setupFileBasedTarget(testProduct()), targetPath);
}

void HostJob::cut(Core::Rational start, Core::Rational length)
{
    job.setCutInfo(Core::makeShared<InputMediaCut>(start, length));
}

// The message is checked and the same exception passed on, so a test can still expect its type. A
// failed creation leaves `m_session` empty, and the next call tries again.
MediaSession& HostJob::session()
try {
    if (!m_session)
        m_session = IOFactory::getInstance().createMediaSession(job);
    return *m_session;
} catch (const Exceptions::BaseException& failure) {
    expectNoCode(failure.message());
    throw;
}

ChainProcessing::ChainManager& HostJob::manager()
try {
    if (!m_manager) {
        m_manager = IOFactory::getInstance().createChainManager(session(), L"Test");
        // The manager takes these values once, at its creation: a later change to `memoryProfile`
        // or the intervals does not reach it. It reports to this very object, which must stay in
        // place while the job runs.
        m_manager->setEventNotifier(this, hangInterval, progressInterval);
        m_manager->setMemoryProfileMode(memoryProfile);
    }
    return *m_manager;
} catch (const Exceptions::BaseException& failure) {
    expectNoCode(failure.message());
    throw;
}

HostJob::Result HostJob::run()
try {
    return manager().run();
} catch (const Exceptions::BaseException& failure) {
    expectNoCode(failure.message());
    throw;
}

// The library's exceptions are no `std::exception`, so they are turned into one whose text the
// test framework can print. A result other than completion only records a failure, and the call
// then returns normally.
void HostJob::complete()
try {
    EXPECT_EQ(run(), Result::CONVERSION_COMPLETED);
} catch (const Exceptions::BaseException& failure) {
    throw std::runtime_error("The job failed: " + narrow(failure.what()));
}

// This needs the session but no chain manager, so the input can be described without running the
// job.
std::string HostJob::describe()
{
    MetadataExtractor extractor;
    extractor.setEventNotifier(this, hangInterval);
    IEssenceInfo_ptr essenceInfo;
    try {
        essenceInfo = extractor.extract(session(), false);
    } catch (const Exceptions::BaseException& failure) {
        expectNoCode(failure.message());
        throw;
    }
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    essenceInfo->essenceInfoXML(xml, size);
    // The two pointers select the string's range constructor, which copies `size` bytes, zeros
    // included, while `essenceInfo` is still held.
    return {xml, xml + size};
}

std::vector<std::string> HostJob::writtenFiles()
{
    std::vector<std::string> paths;
    const ChainProcessing::ChainResult& result = manager().result();
    for (std::size_t index = 0; index < result.outputMediaAssetCount(); ++index) {
        // The cast to a reference throws `std::bad_cast` for an asset that is not file based, so
        // this serves only jobs that write files.
        const auto& asset = dynamic_cast<const FileBasedAsset&>(*result.outputMediaAsset(index));
        for (std::size_t file = 0; file < asset.mediaFilePathsCount(); ++file)
            paths.push_back(narrow(asset.mediaFilePath(file)));
    }
    return paths;
}

void HostJob::onProgress(const IProgress& report, Core::Int64 sourceDuration)
{
    progress.push_back(report.getCurrentPos()->getValue());
    reportedDuration = sourceDuration;
    // One growing report is enough: the flag stays set even if later reports no longer grow.
    sawGrowth |= report.getCurrentPos()->isGrowing();
    if (afterProgress)
        afterProgress();
}

void HostJob::onWarning(const IWarning& warning)
{
    warnings.push_back(warning.asString());
    expectNoCode(warnings.back());
}

void HostJob::onStateUpdate(const ProcessingState& state)
{
    states.push_back(state.getState());
    if (afterState)
        afterState();
}

void HostJob::cancelAtOnce()
{
    // The manager is made here, before the thread starts, because its creation on first use has no
    // lock and `run()` asks for it as well.
    Vantrel::ChainProcessing::ChainManager& cancelled = manager();
    std::atomic<bool> ended = false;
    std::jthread host([&] {
        while (!ended) {
            try {
                cancelled.cancel();
                return;
            } catch (const Vantrel::Exceptions::OperationNotAllowed&) {
                // A refused cancel is taken as one that came too early, so the thread tries again
                // until a cancel is accepted or the job has ended.
                std::this_thread::yield();
            }
        }
    });
    try {
        EXPECT_EQ(run(), Result::CONVERSION_ABORTED);
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        // The failure is recorded rather than passed on, so that `ended` is still set below. The
        // thread's destructor joins it, and without the flag it could go on retrying.
        ADD_FAILURE() << "the job failed: " << narrow(failure.message());
    }
    ended = true;
}

std::string elementText(const std::string& xml, const std::string& name)
{
    // `printf %s` keeps percent signs and backslashes of the document as they are. `local-name()`
    // ignores namespaces, and `normalize-space` takes the first match, trims it and joins its runs
    // of white space; with no match the text is empty.
    std::string text = outputOf("printf %s " + shellQuoted(xml) +
                                " | xmllint --xpath \"normalize-space(//*[local-name()='" + name + "'])\" -");
    // For "25" and a newline the last other character is at 1, so the text is cut from 2 on. If
    // there is none, `npos + 1` wraps to 0 and everything goes.
    text.erase(text.find_last_not_of('\n') + 1);
    return text;
}

std::string withPhysicalSource(const std::string& source, const std::string& output)
{
    HostJob job(source, output);
    job.target().presetsAndOverrides(
        presetsDocument("<ContainerConstraints><ContainerConstraintTemplate><TemplateName>Encode Zuvo Physical "
                        "Source</TemplateName></ContainerConstraintTemplate></ContainerConstraints>")
            .c_str());
    job.complete();
    return output;
}

} // namespace TestSupport
