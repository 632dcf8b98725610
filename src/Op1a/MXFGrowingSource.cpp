#include "Op1a/MXFGrowingSource.h"

#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Op1a/ErrorConcealingReader.h"
#include "Op1a/MXFUtilities/MetadataQueries.h"
#include "Op1a/MXFUtilities/PartitionOffsetHistory.h"
#include "Utilities/MXFSDKInitializer.h"
#include "platform/MXF/DataIO/BufferAlignDataSource.h"

#include <algorithm>
#include <utility>

namespace Vantrel::DataIO {

using MXF::SDK::MXFIO::Partition;

namespace {

// A writer that pauses may have written its footer: a job that waits for the first pictures of a long GOP, or for
// the end of the file, goes on as soon as the footer is seen. Each search reads only what was written since the last,
// and a writer that writes each frame as it comes never pauses this long.
constexpr std::chrono::milliseconds silenceBeforeSearch{200};
constexpr std::chrono::milliseconds searchPeriod{100};
constexpr std::uint64_t searchBufferSize = 64 << 10;
/// How far a search reaches back into what the last one covered, so as to see a pack that straddles its end.
constexpr std::uint64_t searchOverlap = 256;

constexpr bool waitForData = true;
/// A file whose footer the constructor finds never grows, and needs no thread to look at its length.
constexpr auto watchingOnRequest = GrowingFileDataSource::Watching::onRequest;

void signalAndLogFailure(GrowingFileDataSource& source, const wchar_t* call) noexcept
{
    try {
        source.signalGrowingFinished();
    } catch (...) {
        VANTREL_LOG_ERROR(L"An exception was caught while attempting to call "
                          << call << L" (): " << Kiv::Exceptions::describeCurrentException());
    }
}

} // namespace

/// Looks for the end of the file through a source and a reader of its own, neither of which ever waits.
class MXFGrowingSource::FooterSearch {
public:
    explicit FooterSearch(const std::wstring& path)
        : m_path(path), m_source(L"Footer Search Source", path, !waitForData, watchingOnRequest),
          m_buffered(m_source, searchBufferSize, searchBufferSize),
          m_reader(m_buffered, Utilities::MXFSDKInitializer::instance().GetDictionary())
    {
    }

    GrowingFileDataSource& source() { return m_source; }

    bool checkIfFileIsClosed()
    {
        try {
            if (m_reader.loadRIP())
                return true;
            const Partition* footer = findFooterPartition();
            Op1a::MXFUtilities::storeLastPartitionLoadedForOptimization(m_reader, m_path);
            return footer && m_reader.holds(endOf(*footer));
        } catch (...) {
            // Half-written bytes are no fault of the file, and the main reader reports those that are.
            return false;
        }
    }

private:
    const Partition* findFooterPartition()
    {
        const Partition* last = m_reader.lastLoadedPartition();
        if (last && last->partitionPack().isFooter())
            return last;

        const std::uint64_t end = m_reader.availableSize();
        if (end <= m_searchedUpTo)
            return nullptr;
        last = m_reader.lastPartition(
            std::min(end - m_searchedUpTo + searchOverlap, Op1a::MXFUtilities::footerSearchWindow));
        m_searchedUpTo = end;
        return last && last->partitionPack().isFooter() ? last : nullptr;
    }

    /// Fill after the pack is in neither of its byte counts.
    std::uint64_t endOf(const Partition& footer)
    {
        const auto& pack = footer.partitionPack();
        std::uint64_t start = footer.offset() + pack.serializedSize();
        const auto next = m_reader.probeKLVAt(start);
        if (next && MXF::SDK::KLV::isFillItem(next->key()))
            start = next->endAbsoluteOffset();
        return start + pack.headerByteCount + pack.indexByteCount;
    }

    const std::wstring m_path;
    GrowingFileDataSource m_source;
    MXF::SDK::DataIO::BufferAlignDataSource m_buffered;
    Op1a::ErrorConcealingReader m_reader;
    std::uint64_t m_searchedUpTo = 0;
};

MXFGrowingSource::MXFGrowingSource(const std::wstring& path)
    : m_source(L"Main Data Source", path, waitForData, watchingOnRequest),
      m_footerSearch(std::make_unique<FooterSearch>(path))
{
    if (performFooterCheck())
        return;
    m_source.watch();
    m_footerSearch->source().watch();
    m_searchThread = std::thread(&MXFGrowingSource::searchForFooter, this);
}

MXFGrowingSource::~MXFGrowingSource()
{
    if (m_searchThread.joinable()) {
        finishGrowing();
        m_searchThread.join();
    }
}

GrowingFileDataSource& MXFGrowingSource::source() const
{
    const std::lock_guard lock(m_mutex);
    if (m_pendingError)
        std::rethrow_exception(std::exchange(m_pendingError, nullptr));
    return m_source;
}

void MXFGrowingSource::signalGrowingFinished()
{
    source().signalGrowingFinished();
    finishGrowing();
}

void MXFGrowingSource::giveUpOnGrowth()
{
    m_givenUp = true;
    signalGrowingFinished();
}

void MXFGrowingSource::finishGrowing() noexcept
{
    signalAndLogFailure(m_source, L"m_source.signalGrowingFinished");
    const std::lock_guard lock(m_mutex);
    if (m_footerSearch)
        signalAndLogFailure(m_footerSearch->source(), L"m_footerSearchSource -> signalGrowingFinished");
    m_isFinished = true;
    m_finished.notify_all();
}

void MXFGrowingSource::pauseWhileGrowing(std::chrono::milliseconds longest) const
{
    std::unique_lock lock(m_mutex);
    m_finished.wait_for(lock, longest, [this] { return m_isFinished; });
}

void MXFGrowingSource::searchForFooter()
{
    VANTREL_LOG_INFO(L"Starting MXFGrowingSource footer searching thread.");
    try {
        while (!m_source.isGrowingFinished()) {
            if (m_source.timeSinceLastGrowing() <= silenceBeforeSearch || !performFooterCheck())
                pauseWhileGrowing(searchPeriod);
        }
        VANTREL_LOG_INFO(L"Clean exiting MXFGrowingSource footer searching thread.");
    } catch (...) {
        VANTREL_LOG_WARN(L"Exiting searchForFooter thread without actually signalling growing finishead meaning some "
                         L"problem occurred.");
        const std::lock_guard lock(m_mutex);
        m_pendingError = std::current_exception();
    }
    finishGrowing();
    VANTREL_LOG_INFO(L"Exiting MXFGrowingSource footer searching thread.");
}

bool MXFGrowingSource::performFooterCheck()
{
    if (!m_footerSearch->checkIfFileIsClosed())
        return false;
    VANTREL_LOG_INFO(L"MXFGrowingSource checkIfFileIsClosed returned true, meaning footer was found.");
    m_source.signalGrowingFinished();

    const std::lock_guard lock(m_mutex);
    m_footerSearch.reset();
    m_isFinished = true;
    m_finished.notify_all();
    return true;
}

} // namespace Vantrel::DataIO
