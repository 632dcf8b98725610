/*
 * Drives whole library jobs on a fuzzed file: reading its descriptions, rewrapping it, and editing
 * a copy of it in place. Each entry point starts the library, fills a job definition and runs it
 * with a silent notifier and short intervals. Results are dropped, since what counts is which
 * exceptions leave these functions. Output goes into the input's own folder, so the caller should
 * supply a fresh one for each run.
 */
#include "fuzz/Support/Jobs.h"

#include "fuzz/Support/FuzzInput.h"

#include <Vantrel/ChainManager.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/FileWritingPolicy.h>
#include <Vantrel/IEssenceInfo.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/MediaSession.h>
#include <Vantrel/MetadataExtractor.h>
#include <Vantrel/UserProductInfo.h>

namespace Fuzz {

namespace {

/// Hears the job and lets it run.
class QuietNotifier final : public Vantrel::IEventNotifier {
public:
    void onProgress(const Vantrel::IProgress&, Vantrel::Core::Int64) override {}
    void onWarning(const Vantrel::IWarning&) override {}
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}
};

// A file without a footer is read as one that is still growing, until the host has been told a few times that it
// stalled; a short interval lets a damaged file fail within a second rather than after half a minute.
constexpr Vantrel::Core::Int64 hangIntervalMs = 100;
constexpr Vantrel::Core::Int64 progressIntervalMs = 1'000;

void setUpInput(Vantrel::JobDefinition& job, Vantrel::AssetKind kind, const std::filesystem::path& mediaFile,
                const std::filesystem::path& metaFile)
{
    Vantrel::FileBasedAsset& input = job.setupFileBasedInput();
    input.assetKind(kind);
    // An empty path means that the input has no such file, and the asset is then left without it;
    // the rewrapping and the editing pass no metadata file.
    if (!metaFile.empty())
        input.metaFilePath(metaFile.wstring().c_str());
    if (!mediaFile.empty())
        input.pushBackMediaFilePath(mediaFile.wstring().c_str());
}

const Vantrel::UserProductInfo& fuzzProduct()
{
    static const Vantrel::UserProductInfo product(L"Vantrel", L"fuzz", L"fuzz",
                                                  {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                                  L"0b6f5c1e-2d8a-4c3f-9e71-5a4d2c8b9f10");
    return product;
}

/// Written through the system's cache, which the temporary folder may need.
void writeThroughTheCache(Vantrel::FileBasedAsset& target)
{
    // The policy is shared with the target, so it can outlive this function.
    const auto policy = Vantrel::Core::makeShared<Vantrel::FileWritingPolicy>();
    policy->setUseDirectFileIO(false);
    target.setFileWritingPolicy(policy);
}

void runJob(const Vantrel::JobDefinition& job)
{
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    // Declared before the manager, which is given its address, and so destroyed after it.
    QuietNotifier notifier;
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"fuzz");
    manager->setEventNotifier(&notifier, hangIntervalMs, progressIntervalMs);
    // The outcome is ignored: a job that stops early counts the same as one that completes, and
    // only an exception tells the caller of a failure.
    manager->run();
}

} // namespace

void describe(Vantrel::AssetKind kind, const std::filesystem::path& mediaFile, const std::filesystem::path& metaFile)
{
    startLibrary();
    Vantrel::JobDefinition job;
    setUpInput(job, kind, mediaFile, metaFile);
    const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);

    QuietNotifier notifier;
    Vantrel::MetadataExtractor extractor;
    extractor.setEventNotifier(&notifier, hangIntervalMs);
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    // The returned object lives until the end of this statement and its text is not read
    // afterwards; the calls are made just to have the XML built. Both extractions share one
    // session, and if the first throws, the second is not reached.
    extractor.extract(*session, /*checkOnly=*/false)->essenceInfoXML(xml, size);
    extractor.extractBitStreamInformation(*session, /*checkOnly=*/true)->mediaAssetDescriptionXML(xml, size);
}

void rewrapToOp1a(Vantrel::AssetKind kind, const std::filesystem::path& mediaFile)
{
    startLibrary();
    Vantrel::JobDefinition job;
    setUpInput(job, kind, mediaFile, {});
    Vantrel::FileBasedAsset& target = job.setupFileBasedTarget(fuzzProduct());
    target.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    target.pushBackMediaFilePath((mediaFile.parent_path() / "output.mxf").wstring().c_str());
    writeThroughTheCache(target);
    runJob(job);
}

void editCopyInPlace(const std::filesystem::path& mediaFile)
{
    startLibrary();
    // copy_file throws if edited.mxf already exists, so a second call needs an emptied folder. The
    // job reads the original and overwrites the copy, which keeps the input intact and gives both
    // sides the same tracks.
    const std::filesystem::path edited = mediaFile.parent_path() / "edited.mxf";
    std::filesystem::copy_file(mediaFile, edited);
    Vantrel::JobDefinition job;
    setUpInput(job, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, mediaFile, {});
    Vantrel::IInFileEditTargetAsset& target = job.setupInFileEditTarget(fuzzProduct());
    target.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
    target.pushBackMediaFilePath(edited.wstring().c_str());
    // The fraction 0/1, that is 0 seconds: the edit begins at the start of the copy, where essence
    // of equal length fits.
    target.setEditStartPosition({0, 1});
    writeThroughTheCache(target);
    runJob(job);
}

} // namespace Fuzz
