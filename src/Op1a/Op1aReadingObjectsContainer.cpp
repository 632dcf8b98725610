/*
 * Builds and keeps the chain of objects that read one OP1a file, from the data source over the
 * reader and the metadata to the essence and storage readers. Each is made when first asked for,
 * out of those before it, and stays until the container goes, so callers get references and own
 * nothing. A file may still be growing: metadata that ends early is then read again, a profile
 * tells the MXF layer about the growth, and callers can wait until their in point is readable.
 */
#include "Op1a/Op1aReadingObjectsContainer.h"

#include "DataIO/Bytes/PerfLoggerProxyDataSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSinkSource.h"
#include "DataIO/Network/FTPDataSource.h"
#include "DataIO/Network/URLParsing.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Op1a/ErrorConcealingReader.h"
#include "Op1a/MXFContainerHelper.h"
#include "Op1a/MXFGrowingSource.h"
#include "Op1a/MXFUtilities/FramePreCharge.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/MXFUtilities/PartitionOffsetHistory.h"
#include "Utilities/MXFSDKInitializer.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/EssenceReader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/PerformanceLogger.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace Vantrel::Op1a {

using DataIO::isGrowing;
using DataIO::MXFGrowingSourceStatus;
using MXF::SDK::DataIO::RandomAccessDataSource;
using MXF::SDK::DataIO::RandomAccessDataSource_ptr;
using MXF::SDK::DataIO::StreamingDataSource;
using MXF::SDK::Types::UMID32;
using Utilities::QVPathUtils;

namespace {

constexpr std::uint64_t cachePageSize = 2 << 20;
constexpr std::uint64_t cacheAlignment = 512;
// Eight pages of 2 << 20 = 2097152 bytes make a cache of 16 MiB.
constexpr std::uint64_t cachePageCount = 8;

// This and the interval below reach the MXF layer only while the file grows.
constexpr std::uint64_t growingSearchWindow = 80 << 20;
constexpr std::uint32_t growingSearchIntervalInMilliseconds = 5000;

// The pause between two looks at the file's size while its metadata is incomplete.
constexpr std::chrono::milliseconds shortPause{10};

/// A proxy that also answers for the growth of the source that it wraps, and owns.
template <class Proxy>
class StreamingProxy final : public Proxy, public StreamingDataSource {
public:
    // The wrapped source is passed twice: as the interface to ask about growth, and among the
    // arguments as the pointer that the proxy holds. The second keeps the plain reference
    // m_wrapped valid.
    template <class... Arguments>
    StreamingProxy(const StreamingDataSource& wrapped, Arguments&&... arguments)
        : Proxy(std::forward<Arguments>(arguments)...), m_wrapped(wrapped)
    {
    }

    bool expectedTotalSize(std::uint64_t& size) const override { return m_wrapped.expectedTotalSize(size); }
    bool isClosed() const override { return m_wrapped.isClosed(); }

private:
    const StreamingDataSource& m_wrapped;
};

/// A proxy that hid the growth would make the cache take the present size of the file for final.
template <class Proxy, class... Arguments>
RandomAccessDataSource_ptr wrapIn(const RandomAccessDataSource_ptr& source, const Arguments&... arguments)
{
    // The test is for the interface, which a StreamingProxy has too. Growth therefore stays
    // visible through several layers, as when the cache is put around the logging proxy.
    if (const auto* streaming = dynamic_cast<const StreamingDataSource*>(source.get()))
        return std::make_shared<StreamingProxy<Proxy>>(*streaming, source, arguments...);
    return std::make_shared<Proxy>(source, arguments...);
}

/// Tells the MXF layer how to treat a file for as long as it grows.
class GrowingFilesProfile final : public MXFIO::ContentStorageProfile {
public:
    /// The status may be null. Both it and the flag must outlive the profile.
    GrowingFilesProfile(const MXFGrowingSourceStatus* status, const bool& forceRandomAccess, bool noneIsCustomWrapped)
        : m_status(status), m_forceRandomAccess(forceRandomAccess), m_noneIsCustomWrapped(noneIsCustomWrapped)
    {
    }

    // The status is asked at every call, so the answers change by themselves once the file stops
    // growing.
    std::optional<bool> streaming() const override { return isGrowing(m_status); }
    // The flag is read through a reference, so a change in the container reaches readers that
    // already have this profile.
    std::optional<bool> forceRandomAccessFlagCheck() const override { return m_forceRandomAccess; }

    std::optional<std::uint64_t> partitionSearchWindowSize() const override
    {
        return answerIf(isGrowing(m_status), growingSearchWindow);
    }

    std::optional<std::uint32_t> partitionSearchInterval() const override
    {
        return answerIf(isGrowing(m_status), growingSearchIntervalInMilliseconds);
    }

    // The answer is true or none, never false: a failed check does not prove that a container is
    // custom wrapped.
    std::optional<bool> noContainerIsCustomWrapped() const override { return answerIf(m_noneIsCustomWrapped, true); }

private:
    template <class T>
    static std::optional<T> answerIf(bool condition, T answer)
    {
        // An empty optional means that the profile has no say in the matter.
        return condition ? std::optional(answer) : std::nullopt;
    }

    const MXFGrowingSourceStatus* const m_status;
    const bool& m_forceRandomAccess;
    const bool m_noneIsCustomWrapped;
};

class LoggingAndAgreeingPosTableFixingDecisionListener final : public MXFIO::PosTableFixingDecisionListener {
public:
    explicit LoggingAndAgreeingPosTableFixingDecisionListener(const std::wstring& path) : m_path(path) {}

    bool valuesAreInSeconds(std::uint32_t trackID, const MXF::SDK::IndexTables::IndexTableSegment& segment) override
    {
        // An FTP path may carry a user name and password, which must not get into the log.
        VANTREL_LOG_WARN(
            L"In media '"
            << DataIO::URLParsing::withoutCredentials(m_path) << L"' on track " << trackID << L", segment at "
            << segment.indexStartPosition
            << L" caused MXF SDK to assume that PosTable values are in seconds. The assumption is accepted.");
        return true;
    }

private:
    const std::wstring& m_path;
};

// This runs while the container is being constructed, so a job with no path, or with several,
// fails there and not at the first read.
std::wstring inputPathOf(const JobDefinition& job)
{
    VANTREL_LOG_DEBUG(L"Creating Op1aReadingObjectsContainer...");
    const auto* asset = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    if (!asset)
        KIV_THROW(OperationNotAllowed, L"Op1aMediaSession requires a FileBasedAsset as input.");
    if (asset->mediaFilePathsCount() != 1)
        KIV_THROW(OperationNotAllowed,
                  L"Expecting one and only one media file path as the single item MXF source in JobDefinition.");
    return QVPathUtils::decodeIfFileURL(asset->mediaFilePath(0));
}

RandomAccessDataSource_ptr openSource(const std::wstring& path)
{
    // Every other path is opened as a growing source, also when the file is complete. Whether it
    // really grows is asked later, through isGrowing().
    if (!QVPathUtils::isFTPURL(path.c_str()))
        return std::make_shared<DataIO::MXFGrowingSource>(path);

    const MXF::SDK::DataIO::DataSource_ptr source = DataIO::createFTPDataSource(path);
    RandomAccessDataSource_ptr seekable = std::dynamic_pointer_cast<RandomAccessDataSource>(source);
    // The page cache that is put around the source reads at any offset, so a source that only runs
    // forward is of no use here.
    KIV_ENFORCE(seekable != nullptr, OperationNotAllowed, L"Operation not supported for non random access data.");
    return seekable;
}

// Gives true only for an OP1a file that has neither a random index pack nor a footer, which means
// one that is still being written or was cut off.
bool evaluateWhetherNoContainerIsCustomWrapped(MXFIO::Reader2& reader, const PartitionMetadata& metadata)
{
    // The random index pack is the last thing in an MXF file, so a file that has one was finished.
    if (reader.loadRIP())
        return false;
    const MXFIO::Partition* last = reader.lastPartition(MXFUtilities::footerSearchWindow);
    // Finding no partition at all counts as having no footer, and the check goes on.
    if (last && last->partitionPack().isFooter())
        return false;

    // A label has 16 bytes. Leaving out the last two lets OP1a files match whatever their
    // qualifiers are.
    constexpr std::size_t bytesUpToPackageComplexity = 14;
    if (!MXF::SDK::Types::equalIgnoringVersion(Structural::operationalPattern(metadata),
                                               Structural::OperationalPatternULs::op1a, bytesUpToPackageComplexity))
        return false;
    VANTREL_LOG_WARN(L"Current file is in-progress or truncated and it is an OP1a file so we are treating it is not "
                     L"custom wrapped.");
    return true;
}

} // namespace

RandomAccessDataSource_ptr createBufferedMXFReadingSource(RandomAccessDataSource_ptr source, const std::wstring& path)
{
    // The logging proxy goes beneath the cache, so it sees the reads that reach the source and not
    // those that a cached page answers.
    if (Utilities::PerformanceLogger::getInstance().isActive())
        source = wrapIn<DataIO::PerfLoggerProxyDataSource>(source, L"MXFGrowingSource",
                                                           DataIO::URLParsing::withoutCredentials(path));
    return wrapIn<DataIO::RandomAccessBufferedProxyDataSinkSource>(source, nullptr, cachePageSize, cacheAlignment,
                                                                   cachePageCount);
}

/// The locks are taken in the order objects, reader, data source, and the members are destroyed from the readers down.
class Op1aReadingObjectsContainer::Impl {
public:
    // The status is looked up in m_dataSource, which is declared before it and so is already set.
    // A null source gives a null status until queryDataSource() opens the file. A source that
    // comes wrapped in a proxy also gives null, since the cast does not look inside.
    Impl(RandomAccessDataSource_ptr source, std::wstring path)
        : m_path(std::move(path)), m_dataSource(std::move(source)),
          m_growingStatus(dynamic_cast<DataIO::MXFGrowingSource*>(m_dataSource.get()))
    {
    }

    const std::wstring& path() const { return m_path; }

    MXFGrowingSourceStatus* growingStatus()
    {
        // The source has to be open first: before that, a null status would only mean that nobody
        // has looked yet.
        queryDataSource();
        return m_growingStatus;
    }

    void takeFileAsFinal()
    {
        const std::lock_guard lock(m_dataSourceMutex);
        // The flag is for a source that is not open yet, to which queryDataSource() passes it on.
        // One that is open is told right away.
        m_isFinal = true;
        if (m_growingStatus)
            m_growingStatus->signalGrowingFinished();
    }

    MXFIO::Reader2& reader()
    {
        const std::lock_guard lock(m_readerMutex);
        if (!m_reader) {
            auto created = std::make_unique<ErrorConcealingReader>(
                queryDataSource(), Utilities::MXFSDKInitializer::instance().GetDictionary());
            MXFUtilities::optimizeWithPartitionOffsetHistory(*created, m_path);
            // The reader is stored only when it is fully prepared. If a step above throws, the
            // next call starts afresh.
            m_reader = std::move(created);
        }
        return *m_reader;
    }

    void applyToReaderAndPath(void (*operation)(MXFIO::Reader2&, const std::wstring&))
    {
        const std::lock_guard lock(m_readerMutex);
        // Unlike reader(), this does not create a reader, because doing so would open the file as
        // a side effect.
        KIV_ENFORCE(m_reader != nullptr, InvalidState, L"The MediaSession Reader was not yet created.");
        operation(*m_reader, m_path);
    }

    PartitionMetadata& metadata()
    {
        // The lock is held during the whole extraction, so on a growing file a second caller waits
        // here until the first has its metadata.
        const std::lock_guard lock(m_objectsMutex);
        if (!m_metadata)
            m_metadata = extractMetadata();
        return *m_metadata;
    }

    MXFIO::EssenceReader& essenceReader()
    {
        const std::lock_guard lock(m_objectsMutex);
        if (!m_essenceReader) {
            const Structural::Preface& preface = MXFUtilities::getPreface(metadata());
            const Structural::MaterialPackage* package = MXFUtilities::getMaterialPackage(preface);
            KIV_ENFORCE(package != nullptr, InvalidFormat, L"Material Package not found.");
            // The essence reader is given the reader and the metadata by reference. Both are
            // members declared before it, so they outlive it.
            m_essenceReader.emplace(reader(), preface, *package, contentStorageProfile());
            m_essenceReader->registerPosTableFixingDecisionListener(&m_posTableListener);
            m_essenceReader->readRollout(true);
        }
        return *m_essenceReader;
    }

    MXFContainerHelper& containerHelper()
    {
        if (!m_containerHelper) {
            // The helper is built once and then kept. While the file grows the call is refused and
            // does not wait.
            if (isGrowing(growingStatus()))
                KIV_THROW(Assertion, L"Cannot create MXF container helper on growing file.");
            // Called for its effect: it fills m_metadata, which the next line shares with the
            // helper.
            metadata();
            m_containerHelper.emplace(reader(), m_metadata);
        }
        return *m_containerHelper;
    }

    MXFIO::ContentStorageReader& contentStorageReader(const UMID32& packageUID)
    {
        // References that were given out stay valid when other packages are added, since the map
        // never moves its entries.
        if (const auto known = m_contentStorageReaders.find(packageUID); known != m_contentStorageReaders.end())
            return *known->second;

        const Structural::ContentStorage* storage = MXFUtilities::getPreface(metadata()).contentStorage();
        // A file without content storage and a package without essence data end in the same error.
        const Structural::EssenceContainerData* data = storage ? storage->essenceContainerData(packageUID) : nullptr;
        if (!data)
            KIV_THROW(InvalidElement, L"Couldn't find EssenceContainerData for the SourcePackage with ID '"
                                          << Kiv::Utilities::StringHelper::toString(packageUID) << L"'.");

        // Its element readers need no index, which a file that grows may not have before its footer.
        auto created = std::make_unique<MXFIO::ContentStorageReader>(reader(), *data, contentStorageProfile());
        created->registerPosTableFixingDecisionListener(&m_posTableListener);
        return *m_contentStorageReaders.emplace(packageUID, std::move(created)).first->second;
    }

    /// The profile refers to it, and the MXF layer asks the profile at each seek.
    bool forceRandomAccessInSeek = true;
    /// As far as the essence of a file without an index has been found to reach.
    Rational64 essenceReach = 0;

private:
    RandomAccessDataSource& queryDataSource()
    {
        const std::lock_guard lock(m_dataSourceMutex);
        if (!m_dataSource) {
            // The status is taken from the bare source, because the proxies around it are not
            // growing sources themselves. The pointer stays good for as long as m_dataSource keeps
            // the chain alive.
            const RandomAccessDataSource_ptr source = openSource(m_path);
            m_dataSource = createBufferedMXFReadingSource(source, m_path);
            m_growingStatus = dynamic_cast<DataIO::MXFGrowingSource*>(source.get());
            // Makes up for a takeFileAsFinal() that came before the file was opened.
            if (m_isFinal && m_growingStatus)
                m_growingStatus->signalGrowingFinished();
        }
        return *m_dataSource;
    }

    /// The reader never waits, so metadata that is still being written is read again when the file has grown.
    std::shared_ptr<PartitionMetadata> extractMetadata()
    {
        const MXFGrowingSourceStatus* status = growingStatus();
        while (isGrowing(status)) {
            // The size is noted before the attempt. If the file grows during the read, the wait
            // below ends at once and the new data is tried, where a size taken afterwards would
            // miss that growth.
            const std::uint64_t size = status->availableFileSize();
            try {
                return MXFUtilities::getMetadata(reader());
            } catch (const MXF::SDK::Exceptions::NotEnoughData&) {
                // The same bytes would fail again, so the next attempt waits for a new size or for
                // the end of growth.
                while (isGrowing(status) && status->availableFileSize() == size)
                    status->pauseWhileGrowing(shortPause);
            }
        }
        // A file that stopped growing after the last failed attempt also comes here, so its final
        // state is read once more.
        try {
            return MXFUtilities::getMetadata(reader());
        } catch (const MXF::SDK::Exceptions::NotEnoughData& cut) {
            // A file cut inside its footer may still hold all of its essence, and the header's metadata to read it by.
            VANTREL_LOG_WARN(L"The footer's metadata of '" << DataIO::URLParsing::withoutCredentials(m_path)
                                                           << L"' is cut short (" << cut.what()
                                                           << L"); the header's is read instead.");
        }
        // Only missing data leads to this second attempt. Other exceptions go straight to the
        // caller.
        try {
            return MXFUtilities::getMetadata(reader(), false);
        } catch (const MXF::SDK::Exceptions::NotEnoughData& cut) {
            // The reader knows offsets only; a package or a list of files has many.
            KIV_THROW(NotEnoughData, L"The header metadata of '" << DataIO::URLParsing::withoutCredentials(m_path)
                                                                 << L"' ends early. " << cut.what());
        }
    }

    MXFIO::ContentStorageProfile_ptr contentStorageProfile()
    {
        const std::lock_guard lock(m_objectsMutex);
        // The wrapping is judged once, when the profile is made, and the answer is kept even if
        // the file is completed later. Growth, in contrast, is asked anew each time.
        if (!m_profile)
            m_profile =
                std::make_shared<GrowingFilesProfile>(growingStatus(), forceRandomAccessInSeek,
                                                      evaluateWhetherNoContainerIsCustomWrapped(reader(), metadata()));
        return m_profile;
    }

    const std::wstring m_path;
    // The listener refers to m_path and must be declared after it.
    LoggingAndAgreeingPosTableFixingDecisionListener m_posTableListener{m_path};

    // Guards the source, its status and the final flag, which have to change together.
    std::mutex m_dataSourceMutex;
    RandomAccessDataSource_ptr m_dataSource;
    MXFGrowingSourceStatus* m_growingStatus; ///< At the bottom of the data source, or null.
    bool m_isFinal = false;

    // Guards the creation of the reader, not the use of the reference that reader() gives out.
    std::mutex m_readerMutex;
    std::unique_ptr<MXFIO::Reader2> m_reader;

    // It is recursive because essenceReader() holds it while it calls metadata() and
    // contentStorageProfile(), which lock it again.
    std::recursive_mutex m_objectsMutex;
    std::shared_ptr<PartitionMetadata> m_metadata;
    MXFIO::ContentStorageProfile_ptr m_profile;
    std::optional<MXFIO::EssenceReader> m_essenceReader;

    std::optional<MXFContainerHelper> m_containerHelper;
    std::map<UMID32, std::unique_ptr<MXFIO::ContentStorageReader>> m_contentStorageReaders;
};

// The null source tells Impl to open the path itself on first need.
Op1aReadingObjectsContainer::Op1aReadingObjectsContainer(const JobDefinition& job)
    : Op1aReadingObjectsContainer(nullptr, inputPathOf(job))
{
}

std::wstring Op1aReadingObjectsContainer::path() const
{
    // This form is for messages. Impl keeps the full path, since opening an FTP source may need
    // the credentials.
    return DataIO::URLParsing::withoutCredentials(m_impl->path());
}

Op1aReadingObjectsContainer::Op1aReadingObjectsContainer(RandomAccessDataSource_ptr source, std::wstring path)
    : m_impl(std::make_unique<Impl>(std::move(source), std::move(path)))
{
}

Op1aReadingObjectsContainer::~Op1aReadingObjectsContainer() = default;

MXFIO::Reader2& Op1aReadingObjectsContainer::getReader2()
{
    return m_impl->reader();
}

PartitionMetadata& Op1aReadingObjectsContainer::getMetadata()
{
    return m_impl->metadata();
}

MXFIO::EssenceReader& Op1aReadingObjectsContainer::getEssenceReader()
{
    return m_impl->essenceReader();
}

MXFGrowingSourceStatus* Op1aReadingObjectsContainer::getMXFGrowingSourceStatus()
{
    return m_impl->growingStatus();
}

void Op1aReadingObjectsContainer::takeFileAsFinal()
{
    m_impl->takeFileAsFinal();
}

MXFContainerHelper& Op1aReadingObjectsContainer::containerHelper()
{
    return m_impl->containerHelper();
}

std::unique_ptr<MXFIO::ElementReader> Op1aReadingObjectsContainer::elementReader(const UMID32& sourcePackageUID,
                                                                                 std::uint32_t trackID,
                                                                                 const Rational32& editRate)
{
    MXFIO::ContentStorageReader& storage = m_impl->contentStorageReader(sourcePackageUID);
    // An edit rate of 0 or below asks for the storage's own rate.
    return storage.elementReader(trackID, 0, editRate > 0 ? editRate : storage.editRate());
}

void Op1aReadingObjectsContainer::waitForInPointToBeAvailable(const Rational64& inPoint)
{
    VANTREL_LOG_INFO(L"Entering Op1aReadingObjectsContainer::waitForInPointToBeAvailable.");
    const MXFGrowingSourceStatus* status = getMXFGrowingSourceStatus();
    // Without a status there is no growth to wait for.
    if (!status)
        return;
    // Where neither the index nor the pictures' headers tell where decoding has to start for a later in point, long
    // GOPs would be decoded from the first picture of the file: the index has to come first.
    constexpr Rational64 margin(1, 2);
    const auto isAvailable = [&] {
        MXFIO::EssenceReader& reader = getEssenceReader();
        // An in point of 0 needs no such care, as decoding starts at the first picture anyway. For
        // one at 10 s, the index must reach past 10.5 s.
        if (inPoint > 0 && !reader.findsDecodingStarts())
            return inPoint + margin < reader.indexableDuration();
        return isSafeToReadAt(inPoint);
    };
    // The loop also ends, without an error, when the file stops growing short of the in point.
    // entryFailure() has the words for that case.
    while (isGrowing(status) && !isAvailable())
        status->pauseWhileGrowing(growthPollPeriod);
    VANTREL_LOG_INFO(L"Exiting Op1aReadingObjectsContainer::waitForInPointToBeAvailable.");
}

bool Op1aReadingObjectsContainer::isSafeToReadAt(const Rational64& position)
{
    constexpr Rational64 margin(1, 2);
    MXFIO::EssenceReader& reader = getEssenceReader();
    const Rational64 indexed = reader.indexableDuration();
    // The comparison is strict: position 2 needs an indexed duration of more than 2.5 s, and
    // exactly 2.5 s is not enough.
    if (position + margin < indexed)
        return true;
    // A writer that can seek back may keep the whole index for the footer, as most do with pictures of varying sizes:
    // until the file ends, only its essence tells how far it reaches.
    if (indexed != 0 || !reader.holdsEssenceAt(position + margin))
        return false;
    // The reach is only ever raised. After a successful look at position 4 it is 4.5, and a later
    // look at position 2 leaves it there, so availableDuration() never falls back because of an
    // earlier position.
    m_impl->essenceReach = std::max(m_impl->essenceReach, position + margin);
    return true;
}

Rational64 Op1aReadingObjectsContainer::availableDuration()
{
    const Rational64 indexed = getEssenceReader().indexableDuration();
    // Without an index the result is only what isSafeToReadAt() has confirmed so far. It is 0
    // before the first successful look, however much essence the file holds.
    return indexed != 0 ? indexed : m_impl->essenceReach;
}

void Op1aReadingObjectsContainer::setForceRandomAccessInSeekFlag(bool force)
{
    // The profile refers to this very member, so readers that exist already follow the change.
    m_impl->forceRandomAccessInSeek = force;
}

bool Op1aReadingObjectsContainer::forceRandomAccessInSeekFlag() const
{
    return m_impl->forceRandomAccessInSeek;
}

void Op1aReadingObjectsContainer::optimizeWithPartitionOffsetHistory()
{
    // A new reader has had this done at its creation. Calling it again brings in offsets that
    // other readers have registered since, and it throws if there is no reader yet.
    m_impl->applyToReaderAndPath(MXFUtilities::optimizeWithPartitionOffsetHistory);
}

void Op1aReadingObjectsContainer::storeLastPartitionLoadedForOptimization()
{
    // The reader must exist, as only one that has loaded partitions has an offset to pass on.
    m_impl->applyToReaderAndPath(MXFUtilities::storeLastPartitionLoadedForOptimization);
}

bool Op1aReadingObjectsContainer::fillFramePreCharge(const Seconds& inPoint, AssetInfo& assetInfo)
{
    constexpr bool seekOnly = false;
    return MXFUtilities::fillFramePreCharge(*this, inPoint, assetInfo, seekOnly);
}

std::wstring Op1aReadingObjectsContainer::entryFailure() const
{
    MXFIO::EssenceReader& reader = m_impl->essenceReader();
    // If the reader has noted why a seek fell short, that reason is reported before any statement
    // about duration.
    const std::wstring& shortfall = reader.seekShortfall();
    if (!shortfall.empty())
        return KIV_TEXT(L"'" << path() << L"': " << shortfall);
    // The in point lies past what the file holds; a host that cut a file being written must learn how far it got.
    const Rational64 indexed = reader.indexableDuration();
    // The same choice as in availableDuration(): the index if there is one, otherwise the
    // confirmed reach.
    const Rational64 reached = indexed != 0 ? indexed : m_impl->essenceReach;
    const DataIO::MXFGrowingSourceStatus* status = m_impl->growingStatus();
    // Without a growing source nobody can have given up waiting, so the plain message is used.
    const bool givenUp = status && status->wasGivenUp();
    if (givenUp)
        return KIV_TEXT(L"'" << path() << L"' had grown to " << reached
                             << L" s of essence, short of the in point, when the job's wait for more ran out.");
    return KIV_TEXT(L"'" << path() << L"' holds " << reached << L" s of essence, short of the in point.");
}

} // namespace Vantrel::Op1a
