// The edit session of an in-file edit target: the open file, its description, and the metadata written back.
#include "Core/TimeUtils.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Model/AssetInfo.h"
#include "Model/Host/MobIDString.h"
#include "Model/TrackInfo.h"
#include "Op1a/EssenceContainerIndexer.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "Op1a/MXFContainerHelper.h"
#include "Op1a/MXFUtilities/BoundedEditUnitSize.h"
#include "Op1a/MXFUtilities/FileMetadataUpdate.h"
#include "Op1a/MXFUtilities/MetadataEditing.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/MXFUtilities/SystemItemPackages.h"
#include "Op1a/Op1aReadingObjectsContainer.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Utilities.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/Metadata/GenerationUIDWriterListener.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Reading/Reader2.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/ToolkitVersion.h"

#include <Vantrel/MediaParameters.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace Vantrel {

using MXF::SDK::DataIO::RandomAccessDataSink_ptr;
using MXF::SDK::Metadata::PartitionMetadata;
using MXF::SDK::Types::UMID32;
using PresetsAndOverrides::ContainerConstraintTemplate;
using PresetsAndOverrides::ContainerTemplate;
using PresetsAndOverrides::DocumentParser;
using PresetsAndOverrides::SourceOverrides_ptr;
using PresetsAndOverrides::TargetPresets_ptr;
namespace Structural = MXF::SDK::Metadata::Structural;

namespace {

/// A footer that starts farther from the end belongs to a file that is still growing or was cut.
constexpr std::uint64_t footerSearchWindow = 33554432;
// The page defaults apply where the asset has no writing policy, or where the policy leaves the
// value unset. Together they stand for 8 pages of 2097152 bytes, or 16777216 bytes of cache.
constexpr std::uint64_t defaultPageSize = 2097152;
constexpr std::uint64_t defaultPageCount = 8;
// The lower bound of the alignment given to the cache: a file that reports 1 gets 512, one that
// reports 4096 keeps 4096.
constexpr std::uint64_t minimumPageAlignment = 512;
constexpr std::int64_t defaultNotificationPeriod = 10000;
constexpr ContainerTemplate physicalSourceTemplate = ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE;

/// Remembers when a write last reached the file, which the flush period counts from.
class DataSinkTimeCountingListener final : public DataIO::IDataSinkListener {
public:
    // Both arguments are ignored, as only the time matters. The listener sits on the file below
    // the cache, so data that still waits in a cache page does not restart the period, while pages
    // that the cache writes back by itself do.
    void notifyWrite(std::uint64_t, std::uint64_t) override { m_lastWrite = std::chrono::steady_clock::now(); }
    std::chrono::steady_clock::duration sinceLastWrite() const
    {
        return std::chrono::steady_clock::now() - m_lastWrite;
    }

private:
    // Starting at construction makes the first flush period count from the opening of the file.
    // From the clock's epoch, the first modified element could cause a flush at once.
    std::chrono::steady_clock::time_point m_lastWrite = std::chrono::steady_clock::now();
};

// Either pointer may be null, which means that the asset makes no request of that kind.
struct MetadataRequests {
    SourceOverrides_ptr overrides;
    TargetPresets_ptr presets;
};

// An empty text gives a null pointer and not an empty document. `checkMetadataRequests` depends on
// the difference: null presets are no request, while presets without constraints are refused.
MetadataRequests parseMetadataRequests(const InFileEditTargetAsset& asset)
{
    const std::string& overrides = asset.metadataOverrides();
    const char* presets = asset.presetsAndOverrides();
    return {overrides.empty() ? nullptr : DocumentParser::metadataOverridesOf(asset, overrides.c_str()),
            *presets == 0 ? nullptr : DocumentParser::presetsOf(asset)};
}

/// Refuses what cannot be written into an existing file; true when the requests alone make an update necessary.
bool checkMetadataRequests(const MetadataRequests& requests)
{
    if (const TargetPresets_ptr& presets = requests.presets) {
        KIV_REQUIRE(presets->m_trackParameters.m_trackInfoModifiers.empty(), OperationNotAllowed,
                    L"In-file edit target does not support presets for track info modifiers.");
        KIV_REQUIRE(!presets->m_containerParameters.m_duration, OperationNotAllowed,
                    L"Preseting the duration via In-file edit target is not supported.");
        KIV_REQUIRE(!presets->m_containerParameters.m_startOfMedia, NotImplemented,
                    L"Preseting the start of media via In-file edit target is not yet implemented.");
        const auto& constraints = presets->m_containerConstraints;
        KIV_REQUIRE(!constraints.empty(), InvalidState, L"TargetPresets provided to In-file edit target are empty.");
        // A list of two constraints and a single constraint of another type both end as null here,
        // so the one check below refuses both.
        const auto* onlyTemplate = constraints.size() == 1
                                       ? dynamic_cast<const ContainerConstraintTemplate*>(constraints.front().get())
                                       : nullptr;
        KIV_REQUIRE(onlyTemplate != nullptr, InvalidState,
                    L"In-file edit target currently supports a single container constraint template for requesting "
                    L"Physical Source Information to be added.");
        KIV_REQUIRE(onlyTemplate->m_template == physicalSourceTemplate, OperationNotAllowed,
                    L"The requested target preset is not supported by the in-file edit target asset. An edit in place "
                    L"takes only the template Encode Zuvo Physical Source.");
        // Presets that pass ask for physical source information, so the metadata must be written
        // even if no essence was touched.
        return true;
    }
    if (const SourceOverrides_ptr& overrides = requests.overrides) {
        KIV_REQUIRE(!overrides->m_containerParameters.m_duration, OperationNotAllowed,
                    L"Overriding the duration via In-file edit target MetadataOverrides is not supported.");
        KIV_REQUIRE(!overrides->m_containerParameters.m_startOfMedia, NotImplemented,
                    L"Overriding the start of media via In-file edit target MetadataOverrides is not yet implemented.");
        // Overrides without track modifiers do not cause an update by themselves. When modified
        // essence causes one, they are still handed to `editMetadata` with the rest.
        return !overrides->m_trackParameters.m_trackInfoModifiers.empty();
    }
    return false;
}

UMID32 newPackageUID()
{
    return MXF::SDK::Types::Factories::UID::generateBasicUMID();
}

/// A mob ID that the job gives, or else a new identifier.
UMID32 chosenPackageUID(const wchar_t* mobID)
{
    // A null mob ID and an empty one both mean that the job gives none.
    return mobID && *mobID ? Ozm::OzmUtilities::MobIDStringToUMID32(mobID, 0) : newPackageUID();
}

// An edit in place works through layers: the file, a page cache above it, and the container that
// reads through the cache. Processors overwrite essence through the cache and report each changed
// element, which only marks its track. `completeEdit` then brings the metadata in line with the
// marked tracks and flushes, and `close` lets go of the file.
class MXFInFileEditSession final : public IAssetEditSession {
public:
    explicit MXFInFileEditSession(const InFileEditTargetAsset& asset);
    ~MXFInFileEditSession() override;

    Op1a::Op1aReadingObjectsContainer& getContainer() const override;
    void completeEdit(const MediaSessionInternal& jobSession) override;
    void close(MediaSessionInternal& jobSession) override;
    // Metadata and essence share the one file, so there is no separate sink for the metadata.
    RandomAccessDataSink_ptr metaFileSink() const override { return nullptr; }
    RandomAccessDataSink_ptr mediaFileSink(unsigned mediaFileIndex) const override;
    void essenceElementModified(std::size_t trackIndex) override;
    std::uint32_t editUnitElementSize(std::size_t trackIndex, const Rational64& seconds) override;
    void setEventNotifier(IEventNotifier* notifier, std::int64_t periodInMilliseconds) override;
    AssetInfo_ptr assetInfo() override;
    void setChainInputAssetInfo(AssetInfo_const_ptr assetInfo) override
    {
        m_chainInputAssetInfo = std::move(assetInfo);
    }
    /// Also finds, before anything is written, the system items that name the file package, and refuses a file whose
    /// essence cannot be read to its end where they do.
    void validateMetadataUpdate() override;
    bool isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const override
    {
        return constraint.m_template == physicalSourceTemplate;
    }

private:
    void openFile();
    void requireFooter();
    const AssetInfo_ptr& originalTargetAssetInfo();
    void checkFlushPeriod();
    void flush();
    void appendFileMetadataIfRequired(const MediaSessionInternal& jobSession);
    void appendIdentification(PartitionMetadata& metadata);
    bool updatePackageIDsIfRequired(PartitionMetadata& metadata, const MediaParameters& parameters);
    struct RenewedPackage;
    /// Where a system item names a renewed package by its old identity.
    struct SystemItemName {
        std::uint64_t offset;
        // Points into `m_renewedPackages`, so nothing may be added to that vector while a list of
        // these names is in use.
        const RenewedPackage* package;
    };
    void findSystemItems();
    std::vector<SystemItemName> systemItemsOfRenewedPackages();
    void renameInSystemItems(const std::vector<SystemItemName>& places);
    void renewPackageID(PartitionMetadata& metadata, Structural::GenericPackage& package, const UMID32& uid,
                        const wchar_t* keptWarning);
    [[noreturn]] void rethrowWithSystemItemsLeft(const std::vector<SystemItemName>& places,
                                                 std::vector<SystemItemName>::const_iterator failed);
    AssetInfo_ptr descriptionForMetadata();
    void release();

    // Held by reference: the asset must outlive the session, whose destructor still asks it for
    // the owning session.
    const InFileEditTargetAsset& m_asset;
    // Set only once the metadata is written and flushed. After a `completeEdit` that threw it is
    // still false, so `close` or the destructor tries again.
    bool m_closed = false;
    IEventNotifier* m_eventNotifier = nullptr;
    std::int64_t m_notificationPeriod = defaultNotificationPeriod;
    // The key is the track index and the value is only ever true, so what counts is which keys
    // exist. An empty map means that no essence was overwritten, and then all packages keep their
    // identities.
    std::map<std::size_t, bool> m_modifiedTracks;
    // Null unless the writing policy sets a flush period; `essenceElementModified` uses it only
    // when `m_flushPeriod` is not zero.
    std::unique_ptr<DataSinkTimeCountingListener> m_writeTimeListener;
    std::shared_ptr<DataIO::FileDataSinkSource> m_file;
    // May hold pages that the file does not have yet. Code that goes to `m_file` directly has to
    // make the cache write them back first.
    std::shared_ptr<DataIO::RandomAccessBufferedProxyDataSinkSource> m_cache;
    RandomAccessDataSink_ptr m_dataSink;
    std::shared_ptr<Op1a::Op1aReadingObjectsContainer> m_container;
    // In milliseconds; zero turns the periodic flush off.
    std::uint64_t m_flushPeriod = 0;
    bool m_flushPeriodChecked = false;
    AssetInfo_const_ptr m_chainInputAssetInfo;
    // What the file itself says, without the overrides. `m_assetInfo` is a clone with the
    // overrides applied, so that sizes and the metadata update can still start from the unaltered
    // description.
    AssetInfo_ptr m_originalAssetInfo;
    AssetInfo_ptr m_assetInfo;

    /// A file package that was given a new identity, with the container of its essence.
    struct RenewedPackage {
        Op1a::EssenceContainerIndexer* indexer;
        UMID32 before;
        UMID32 after;
    };
    // Kept when `completeEdit` fails, so that a second try gives each package the same new
    // identity as the first. `SystemItemName` points to the elements.
    std::vector<RenewedPackage> m_renewedPackages;

    /// Where the system items name a file package by its identity before the edit; the edit moves none of them.
    struct PackageSystemItems {
        UMID32 package;
        std::vector<std::uint64_t> places;
    };
    std::vector<PackageSystemItems> m_systemItems;
    // Tells a finished search from one that was not made or that threw. The list alone cannot, as
    // it also stays empty when no track has a linked package.
    bool m_systemItemsFound = false;
};

MXFInFileEditSession::MXFInFileEditSession(const InFileEditTargetAsset& asset) : m_asset(asset)
{
    jobDefinition().setupFileBasedInput() = asset;
    // Checked before the file is opened, because everything after it takes the path at index 0.
    KIV_REQUIRE(asset.mediaFilePathsCount() == 1, OperationNotAllowed,
                L"Expecting one and only one media file path as the single item MXF source in MediaDefinition. The "
                L"target of the edit names "
                    << asset.mediaFilePathsCount() << L": give it the one file to edit.");
    openFile();
    // If this or `openFile` throws, the session was never fully constructed, so its destructor
    // does not run and no metadata update is tried on the refused file.
    requireFooter();
}

MXFInFileEditSession::~MXFInFileEditSession()
{
    // The update needs the media parameters of the owning job. Without an owner the file is
    // released and its metadata stays as it is.
    if (MediaSessionInternal* owner = m_asset.owningSession(); owner && !m_closed) {
        // A destructor must not let an exception out, so every failure ends in the log. The
        // `release` at the end runs even if `close` threw before its own; a second call finds only
        // empty pointers.
        try {
            close(*owner);
        } catch (const MXF::SDK::Exceptions::BaseException& error) {
            VANTREL_LOG_ERROR(L"MXF::SDK exception occurred while updating target file metadata: "
                              << KIV_TEXT(error.what()) << L". No metadata will be updated in the target file.");
        } catch (const Exceptions::BaseException& error) {
            VANTREL_LOG_ERROR(L"Vantrel exception occurred while updating target file metadata: "
                              << KIV_TEXT(error.what()) << L". No metadata will be updated in the target file.");
        } catch (...) {
            VANTREL_LOG_ERROR(L"Unknown exception occurred while updating target file metadata. No metadata will be "
                              L"updated in the target file.");
        }
    }
    release();
}

void MXFInFileEditSession::openFile()
{
    using namespace Kiv::DataIO::FileIO;
    std::uint64_t pageSize = defaultPageSize;
    std::uint64_t pageCount = defaultPageCount;
    // Exclusive access holds with and without a policy. Without one the file is opened unbuffered;
    // with one, `useDirectFileIO` decides.
    auto flags = static_cast<FileAccessFlags>(ExclusiveRead | ExclusiveWrite | NoBuffering);
    if (const FileWritingPolicy* policy = m_asset.fileWritingPolicy()) {
        constexpr auto multiplexed = FileWritingPolicy::MULTIPLEXED_ESSENCE;
        // The policy answers with a pointer, and null keeps the default.
        if (const Core::UInt64* count = policy->fileSystemIOMaxPagesCount(multiplexed))
            pageCount = *count;
        if (const Core::UInt64* size = policy->fileSystemIOPageSize(multiplexed))
            pageSize = *size;
        m_flushPeriod = policy->flushPeriod();
        // The listener has to exist before it is set on the file below. Without a flush period the
        // file is given a null listener.
        if (m_flushPeriod != 0)
            m_writeTimeListener = std::make_unique<DataSinkTimeCountingListener>();
        flags = static_cast<FileAccessFlags>(ExclusiveRead | ExclusiveWrite |
                                             (policy->useDirectFileIO() ? NoBuffering : NoFlags));
    }

    const std::wstring path = Utilities::QVPathUtils::decodeIfFileURL(m_asset.mediaFilePath(0));
    m_file = std::make_shared<DataIO::FileDataSinkSource>(path, OpenForReadWrite, flags);
    m_file->setListener(m_writeTimeListener.get());
    m_cache = std::make_shared<DataIO::RandomAccessBufferedProxyDataSinkSource>(
        m_file, m_file, pageSize, std::max(m_file->optimalBufferAlignment(), minimumPageAlignment), pageCount);
    m_dataSink = m_cache;
    m_container = std::make_shared<Op1a::Op1aReadingObjectsContainer>(m_cache, path);
}

void MXFInFileEditSession::requireFooter()
{
    MXF::SDK::MXFIO::Reader2& reader = m_container->getReader2();
    bool found = false;
    // `NotEnoughData` from either call on the reader counts as a missing footer and leads to the
    // message below. Other exceptions pass through unchanged.
    try {
        const MXF::SDK::MXFIO::Partition* last = reader.lastPartition(footerSearchWindow);
        // Finding some partition is not enough: if the last one within the window is a header or
        // body partition, the file is refused as still growing or cut.
        if (last && last->partitionPack().isFooter()) {
            reader.requireFooter();
            found = true;
        }
    } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
        // A file cut inside its footer.
    }
    KIV_REQUIRE(found, InvalidStructure,
                L"Failed to locate Footer Partition within the last "
                    << footerSearchWindow
                    << L" bytes of the MXF file. In-File edit is not supported for growing/truncated files. The file '"
                    << m_asset.mediaFilePath(0) << L"' may still be written, or cut short.");
    // Comes after the check, as it relies on the footer that was just found.
    reader.loadRipFromFooter();
}

void MXFInFileEditSession::release()
{
    // Released from the top down: the container reads through the cache, and the cache works on
    // the file.
    m_container.reset();
    m_dataSink.reset();
    m_cache.reset();
    // The file may outlive the session in a sink that a processor still holds.
    if (m_file)
        m_file->setListener(nullptr);
    m_file.reset();
}

Op1a::Op1aReadingObjectsContainer& MXFInFileEditSession::getContainer() const
{
    KIV_ENFORCE(m_container != nullptr, InvalidState, L"The in-file edit session has been closed.");
    return *m_container;
}

RandomAccessDataSink_ptr MXFInFileEditSession::mediaFileSink(unsigned mediaFileIndex) const
{
    KIV_ENFORCE(mediaFileIndex == 0, IndexOutOfBounds, L"MXFInFileEditSession has only one media file.");
    // Hands out the cache and not the file, so what is written here may stay in memory until a
    // flush. After `release` it is null.
    return m_dataSink;
}

void MXFInFileEditSession::setEventNotifier(IEventNotifier* notifier, std::int64_t periodInMilliseconds)
{
    // Only an extraction that is still to come uses these values. As the description is extracted
    // once and kept, they have to be set before the first call that needs it.
    m_eventNotifier = notifier;
    m_notificationPeriod = periodInMilliseconds;
}

const AssetInfo_ptr& MXFInFileEditSession::originalTargetAssetInfo()
{
    if (!m_originalAssetInfo) {
        Op1a::MXFAssetInfoExtractor extractor;
        extractor.setEventNotifier(m_eventNotifier, m_notificationPeriod);
        AssetInfo_ptr info = extractor.extract(*this, false);
        AssetInfoHandler::adjustTemporalProperties(*info, *this, false);
        // Stored only when both steps have succeeded, so after an exception the next call starts
        // over instead of finding a half-adjusted description.
        m_originalAssetInfo = std::move(info);
    }
    return m_originalAssetInfo;
}

AssetInfo_ptr MXFInFileEditSession::assetInfo()
{
    if (!m_assetInfo) {
        // The overrides go into a clone; `editUnitElementSize` and `descriptionForMetadata` need
        // the original without them.
        AssetInfo_ptr info = originalTargetAssetInfo()->clone();
        if (const SourceOverrides_ptr overrides = parseMetadataRequests(m_asset).overrides)
            PresetsAndOverrides::Utilities::updateAssetInfoWithSourceOverrides(*info, *overrides, true);
        const Op1a::MXFContainerHelper& helper = getContainer().containerHelper();
        for (const EssenceTrackInfo_ptr& track : info->m_tracks) {
            // Zero means that the description gives no size, and only then is one worked out from
            // the container. A value that is already there is kept.
            if (track->m_boundedEditUnitSize == 0)
                track->m_boundedEditUnitSize = Op1a::MXFUtilities::boundedEditUnitSize(helper, track->m_trackID, true);
        }
        m_assetInfo = std::move(info);
    }
    return m_assetInfo;
}

std::uint32_t MXFInFileEditSession::editUnitElementSize(std::size_t trackIndex, const Rational64& seconds)
{
    const AssetInfo& original = *originalTargetAssetInfo();
    KIV_ENFORCE(trackIndex < original.m_tracks.size(), IndexOutOfBounds, L"Specified track index is out of bounds.");
    const EssenceTrackInfo& track = *original.m_tracks[trackIndex];
    // The position must fall on a whole edit unit. At 25 edit units per second, 2 seconds give 50,
    // while 1/50 of a second gives 1/2, whose denominator is not 1, and is refused.
    const Rational64 units = seconds * Rational64(track.m_editRate);
    KIV_REQUIRE(units.denominator() == 1, InvalidValue,
                L"Specified position " << seconds << L" is not aligned to the track edit rate " << track.m_editRate
                                       << L".");

    Op1a::MXFContainerHelper& helper = getContainer().containerHelper();
    std::uint32_t deltaIndex = 0;
    // A result of zero means that the index gives no size: there is no delta entry for the track,
    // the position lies before the first edit unit, or the indexer does not find the edit unit.
    if (!helper.deltaEntryIndex(track.m_trackID, deltaIndex))
        return 0;
    // The index counts from the start of the stored essence, so the origin is added: with an
    // origin of 2, position 50 is looked up as 52. A negative sum is caught before the cast, which
    // would turn -1 into 18446744073709551615.
    const std::int64_t editUnit = helper.trackOrigin(track.m_trackID) + units.numerator();
    std::uint32_t size = 0;
    if (editUnit < 0 || !helper.essenceContainerIndexer(track.m_trackID)
                             ->editUnitSize(static_cast<std::uint64_t>(editUnit), deltaIndex, size))
        return 0;
    return size;
}

void MXFInFileEditSession::essenceElementModified(std::size_t trackIndex)
{
    // Marked before any flush, so that a flush that throws cannot hide from `completeEdit` that
    // the track was changed.
    m_modifiedTracks[trackIndex] = true;
    if (m_flushPeriod == 0)
        return;
    checkFlushPeriod();
    // There is no timer. The period is looked at only when an element is reported, so in a long
    // pause the data stays in the cache until the next element or the end of the edit.
    if (m_writeTimeListener->sinceLastWrite() > std::chrono::milliseconds(m_flushPeriod))
        flush();
}

void MXFInFileEditSession::checkFlushPeriod()
{
    if (m_flushPeriodChecked)
        return;
    // Set before the work, so the edit rate is computed and the warning logged at most once. With
    // an edit rate that is not positive, the period stays as the policy gave it.
    m_flushPeriodChecked = true;
    const Rational32 editRate = AssetInfoHandler::computeEditRate(*originalTargetAssetInfo());
    if (editRate.numerator() <= 0)
        return;
    // Divides rounding up, so the period is never shorter than an edit unit. At 25/1 this is (1000
    // + 24) / 25 = 40 milliseconds; at 30000/1001 it is (1001000 + 29999) / 30000 = 34, where the
    // exact value is about 33.4.
    const std::uint64_t editUnitMilliseconds =
        (1000 * static_cast<std::uint64_t>(editRate.denominator()) + editRate.numerator() - 1) / editRate.numerator();
    // With an edit unit of 40 milliseconds, a period of 10 is raised to 40 and one of 100 is kept.
    if (m_flushPeriod < editUnitMilliseconds) {
        VANTREL_LOG_WARN(L"FlushPeriod specified in the FileWritingPolicy is less than edit unit duration. Setting "
                         L"FlushPeriod to the edit unit duration: "
                         << editUnitMilliseconds << L".");
        m_flushPeriod = editUnitMilliseconds;
    }
}

void MXFInFileEditSession::flush()
{
    KIV_ENFORCE(m_cache != nullptr, InvalidState, L"The in-file edit session has been closed.");
    m_cache->flush();
}

void MXFInFileEditSession::completeEdit(const MediaSessionInternal& jobSession)
{
    if (m_closed)
        return;
    appendFileMetadataIfRequired(jobSession);
    // The metadata goes in through the cache, so the edit is complete only after this flush.
    flush();
    m_closed = true;
}

void MXFInFileEditSession::close(MediaSessionInternal& jobSession)
{
    // An edit that stopped before its end has left the file as it was, and its metadata too; only one whose elements
    // could not all be taken back out of the file gets new package identifiers for them.
    if (!m_modifiedTracks.empty())
        completeEdit(jobSession);
    // Not reached if `completeEdit` throws: the file then stays open, so that the destructor can
    // try the update again.
    release();
}

void MXFInFileEditSession::appendFileMetadataIfRequired(const MediaSessionInternal& jobSession)
{
    const MetadataRequests requests = parseMetadataRequests(m_asset);
    // Overwritten essence always needs new package identifiers, whatever the requests say.
    if (!checkMetadataRequests(requests) && m_modifiedTracks.empty())
        return;

    PartitionMetadata& metadata = m_container->getMetadata();
    // Must come first, as the generation listener below takes the last identification in the list
    // for the one of this edit.
    appendIdentification(metadata);
    Structural::Preface& preface = Op1a::MXFUtilities::getPreface(metadata);
    preface.lastModifiedDate(MXF::SDK::Types::Factories::TimeStamp::getCurrentDate());

    const auto generation = std::make_shared<MXF::SDK::Metadata::Listeners::GenerationUIDWriterListener>();
    generation->setIdentification(*preface.identifications(preface.identificationsCount() - 1));
    // Added before the packages and the description are edited, so that it can hear of those
    // changes. `writeGeneration` has to wait until the last of them is made.
    metadata.addMetadataListener(generation);

    const MediaParameters& parameters = jobSession.jobDefinition().mediaParameters();
    // Both results are stored before either is tested. Joined in one condition, renewed package
    // identifiers could keep `editMetadata` from running at all.
    const bool packageIDsChanged = updatePackageIDsIfRequired(metadata, parameters);
    const bool changed = Op1a::MXFUtilities::editMetadata(metadata, descriptionForMetadata(), &parameters,
                                                          requests.overrides, requests.presets);
    // Up to here the new identification and date exist only in memory. Without a real change this
    // call writes none of them.
    if (!changed && !packageIDsChanged)
        return;
    // The search can fail, so it is made before the metadata is written: a failure here leaves the
    // old metadata in the file.
    const std::vector<SystemItemName> systemItems = systemItemsOfRenewedPackages();
    generation->writeGeneration();
    Op1a::MXFUtilities::updateMetadataInFile(m_container->getReader2(), metadata, *m_dataSink);
    renameInSystemItems(systemItems);
}

std::vector<MXFInFileEditSession::SystemItemName> MXFInFileEditSession::systemItemsOfRenewedPackages()
{
    // Read past the cache, whose pages would take the whole file in, once it has written back what it holds.
    m_cache->finish();
    std::vector<SystemItemName> places;
    for (const RenewedPackage& package : m_renewedPackages) {
        // The earlier search ran before any package was renewed, so its results are filed under
        // the old identity. A package that it did not cover is searched for now, in the file, by
        // the identity that its system items still hold.
        const auto found = std::ranges::find(m_systemItems, package.before, &PackageSystemItems::package);
        const std::vector<std::uint64_t> offsets =
            found != m_systemItems.end()
                ? found->places
                : Op1a::MXFUtilities::systemItemsNaming(*package.indexer, *m_file, package.before).places;
        for (const std::uint64_t offset : offsets)
            places.push_back({offset, &package});
    }
    return places;
}

void MXFInFileEditSession::renameInSystemItems(const std::vector<SystemItemName>& places)
{
    // The system items of RDD 9 name the file package in every content package. They are written past the cache too,
    // after it has written back the metadata and let go of its pages, which may hold system items as they were and
    // would write them back with the metadata of a second try; each changes 32 bytes, where the cache would write back
    // most of a page. The edit's flush follows.
    m_cache->finish();
    m_cache->forget();
    for (auto place = places.begin(); place != places.end(); ++place) {
        try {
            // Each place needs its own seek, as the system items are spread through the essence.
            m_file->seek(place->offset);
            // The new identity takes exactly the bytes of the old one, so nothing in the file
            // moves and the remaining offsets stay valid.
            m_file->write(place->package->after.bytes().data(), UMID32::size());
        } catch (...) {
            rethrowWithSystemItemsLeft(places, place);
        }
    }
}

[[noreturn]] void MXFInFileEditSession::rethrowWithSystemItemsLeft(const std::vector<SystemItemName>& places,
                                                                   std::vector<SystemItemName>::const_iterator failed)
{
    // The metadata is in the file already: the host must learn which system items name another package than it does.
    const RenewedPackage& package = *failed->package;
    // Compares addresses: all places of one package point to the same element of
    // `m_renewedPackages`.
    const auto ofPackage = [&](const SystemItemName& place) { return place.package == &package; };
    // Counts only places of the package that failed. With three places of one package done and a
    // second package failing at its second of five, `given` is 1 and `all` is 1 + 4 = 5.
    const auto given = std::count_if(places.begin(), failed, ofPackage);
    const auto all = given + std::count_if(failed, places.end(), ofPackage);
    using MXF::SDK::Types::StringRepresentation;
    const std::wstring more = KIV_TEXT(
        L" The metadata names the file package "
        << package.after.toString(StringRepresentation::URN) << L" now, but only " << given << L" of the " << all
        << L" system items that named it by its old identity " << package.before.toString(StringRepresentation::URN)
        << L" have been given the new one: those from byte " << failed->offset
        << L" on still name the old, and are tried again as the edit's session closes.");
    try {
        // Works on the exception that is being handled, so this method may be called only from
        // within a catch block.
        Kiv::Exceptions::normalizeAndRethrowCurrentException();
    } catch (Exceptions::BaseException& failure) {
        // The assignment takes the texts and keeps the class.
        failure = Exceptions::InvalidState(KIV_TEXT(failure.message() << more).c_str());
        // The exception is caught by reference, so this throws the same object on, now with the
        // longer text.
        throw;
    }
}

void MXFInFileEditSession::validateMetadataUpdate()
{
    // Only the refusals matter here; whether the requests make an update necessary is asked again
    // when the metadata is written.
    checkMetadataRequests(parseMetadataRequests(m_asset));
    // A damaged list refuses the identification that closing appends to it.
    static_cast<void>(Op1a::MXFUtilities::getPreface(getContainer().getMetadata()).identificationsCount());
    findSystemItems();
}

void MXFInFileEditSession::findSystemItems()
{
    if (m_systemItemsFound)
        return;
    Op1a::MXFContainerHelper& helper = getContainer().containerHelper();
    for (const EssenceTrackInfo_ptr& track : originalTargetAssetInfo()->m_tracks) {
        Op1a::EssenceContainerIndexer& indexer = *helper.essenceContainerIndexer(track->m_trackID);
        const std::optional<UMID32> package = indexer.essenceContainerData().linkedPackageUID();
        // Tracks that share a file package share its system items, so a package is searched once
        // however many tracks name it. A track without a linked package has nothing to search for.
        if (!package || std::ranges::find(m_systemItems, *package, &PackageSystemItems::package) != m_systemItems.end())
            continue;
        // Reads the file below the cache without making the cache write back first, so it belongs
        // before the first write of the edit.
        Op1a::MXFUtilities::SystemItemNames names = Op1a::MXFUtilities::systemItemsNaming(indexer, *m_file, *package);
        // Essence that cannot be read to its end is accepted if no name was found in the part that
        // could be read. If there were names, more may follow beyond that byte, and they would
        // keep the old identity.
        KIV_REQUIRE(!names.unreadFrom || names.places.empty(), InvalidStructure,
                    L"The system items of the file '"
                        << m_asset.mediaFilePath(0) << L"' name its file package "
                        << package->toString(MXF::SDK::Types::StringRepresentation::URN)
                        << L", but its essence cannot be read past byte " << *names.unreadFrom
                        << L", where no index leads further: the edit could not give the system items after it the "
                           L"new identity of the package, and is refused before it writes anything.");
        m_systemItems.push_back({*package, std::move(names.places)});
    }
    // Not reached after a refusal, so the next call searches again; packages already in the list
    // are skipped then.
    m_systemItemsFound = true;
}

void MXFInFileEditSession::appendIdentification(PartitionMetadata& metadata)
{
    const UserProductInfo* product = &productOfTarget(m_asset);
    Structural::Identification& identification = Op1a::MXFUtilities::createIdentificationSet(
        metadata, product->getImpl(), MXF::SDK::Version::toolkitVersion, false);
    Structural::Preface& preface = Op1a::MXFUtilities::getPreface(metadata);
    // Inserting at the current count appends: with two identifications in the file, the new one
    // gets index 2.
    preface.addIdentification(preface.identificationsCount(), identification);
    // The preface has to name the same generation as the identification just appended, so the two
    // change together.
    preface.generationUID(*identification.thisGenerationUID());
}

// Renews the file packages of the modified tracks, then the material package and, where there is
// one, the physical source package, all with the same date. It changes the metadata in memory
// only, and returns false only when no essence was modified.
bool MXFInFileEditSession::updatePackageIDsIfRequired(PartitionMetadata& metadata, const MediaParameters& parameters)
{
    if (m_modifiedTracks.empty())
        return false;

    const auto date = MXF::SDK::Types::Factories::TimeStamp::getCurrentDate();
    Op1a::MXFContainerHelper& helper = m_container->containerHelper();
    // All are found before any is renewed: the helper reads by the metadata that is changed here.
    std::vector<std::pair<Structural::GenericPackage*, Op1a::EssenceContainerIndexer*>> renewed;
    for (const auto& [trackIndex, modified] : m_modifiedTracks) {
        const EssenceTrackInfo& track = *originalTargetAssetInfo()->m_tracks.at(trackIndex);
        Op1a::EssenceContainerIndexer* indexer = helper.essenceContainerIndexer(track.m_trackID);
        const std::optional<UMID32> linked = indexer->essenceContainerData().linkedPackageUID();
        Structural::GenericPackage* package = linked ? Op1a::MXFUtilities::getPackageByUID(metadata, *linked) : nullptr;
        // Several modified tracks may lie in one file package. It is listed once, so that the loop
        // below does not take it up a second time under its new identity.
        if (package && std::ranges::find(renewed, package, &decltype(renewed)::value_type::first) == renewed.end())
            renewed.emplace_back(package, indexer);
    }
    for (const auto& [package, indexer] : renewed) {
        // A second try after a failure finds the package under the identity that the first gave it, which some of
        // its system items may hold already; it keeps that, and finds the others by the one that they still hold.
        const UMID32 current = *package->packageUID();
        // At the first try a package under identity A is not in the list, so A is entered with a
        // new identity B. At a second try it is found under B, which matches `after`, and keeps
        // it; `before` is still A, by which its remaining system items are found.
        auto known = std::ranges::find(m_renewedPackages, current, &RenewedPackage::after);
        if (known == m_renewedPackages.end())
            known = m_renewedPackages.insert(known, {indexer, current, newPackageUID()});
        // The helper's indexers follow the metadata, in which the package has changed.
        known->indexer = indexer;
        const UMID32 after = known->after;
        Op1a::MXFUtilities::updatePackageID(metadata, *package, after);
        package->modifiedDate(date);
    }

    const Structural::Preface& preface = Op1a::MXFUtilities::getPreface(metadata);
    Structural::MaterialPackage* material = Op1a::MXFUtilities::getMaterialPackage(preface);
    // By now the file packages have their new identities in memory, and `m_renewedPackages`
    // remembers them, but no metadata has been written to the file.
    KIV_REQUIRE(material != nullptr, InvalidFormat,
                L"File provided to InFileEditTargetAsset does not contain a material package.");
    // The job's mob ID wins over a generated one, and may be the identity that the package has
    // already; that is allowed, with a warning.
    renewPackageID(metadata, *material, chosenPackageUID(parameters.masterMobID()),
                   L"Forcefully keeping the MaterialPackage ID the same as original essence when editing file's "
                   L"metadata. This can cause material mix-up issues when re-linking.");
    material->modifiedDate(date);

    // This package is optional, unlike the material package, and a file without one is no error.
    if (Structural::SourcePackage* tape = Op1a::MXFUtilities::getPhysicalSourcePackage(metadata)) {
        renewPackageID(metadata, *tape, chosenPackageUID(parameters.physicalSourceMobID()),
                       L"Forcefully keeping the PhysicalSourcePackage ID the same as original essence when editing "
                       L"file's metadata. This can cause material mix-up issues when re-linking.");
        tape->modifiedDate(date);
    }
    return true;
}

void MXFInFileEditSession::renewPackageID(PartitionMetadata& metadata, Structural::GenericPackage& package,
                                          const UMID32& uid, const wchar_t* keptWarning)
{
    // A newly generated identifier will not match, so in practice the warning tells of a job that
    // asked for the present identity. The update runs either way.
    if (package.packageUID() == uid)
        VANTREL_LOG_WARN(keptWarning);
    Op1a::MXFUtilities::updatePackageID(metadata, package, uid);
}

AssetInfo_ptr MXFInFileEditSession::descriptionForMetadata()
{
    // Starts from the file's own description and not from `assetInfo`, because `editMetadata` is
    // given the overrides separately.
    AssetInfo_ptr copy = originalTargetAssetInfo()->clone();
    const AssetInfo* chain = m_chainInputAssetInfo.get();
    // Tracks are paired by index, so the description of the chain's input is used only if the
    // track counts agree. With four tracks there and two here, the file's own source information
    // stays.
    if (chain && !chain->m_sourceInfo.m_physicalSourceTracks.empty() &&
        chain->m_tracks.size() == copy->m_tracks.size()) {
        // The source information and the physical source track IDs of each track come from the
        // same description; taking one without the other would mix two sources.
        copy->m_sourceInfo = chain->m_sourceInfo;
        for (std::size_t index = 0; index < copy->m_tracks.size(); ++index)
            copy->m_tracks[index]->m_physicalSourceTrackIDs = chain->m_tracks[index]->m_physicalSourceTrackIDs;
    }
    return copy;
}

} // namespace

std::unique_ptr<IAssetEditSession> openMXFInFileEditSession(const InFileEditTargetAsset& asset)
{
    // The constructor opens and checks the file, so the caller gets either a session whose footer
    // was found or an exception.
    return std::make_unique<MXFInFileEditSession>(asset);
}

} // namespace Vantrel
