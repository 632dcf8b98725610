#include "Processors/Op1a/Target/TargetSink.h"

#include "DataIO/Bytes/BufferedProxyDataSink.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/Bytes/RandomAccessBufferedProxyDataSink.h"
#include "DataIO/Bytes/WriteBehindDataSink.h"
#include "DataIO/Network/FTPDataSink.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Log.h"
#include "Utilities/QVPathUtils.h"

#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::Processors::Op1a {

namespace {

namespace FileIO = Kiv::DataIO::FileIO;
using MXF::SDK::DataIO::DataSink_ptr;
using Utilities::QVPathUtils;

/// How many pages of bytes may wait for the system. Essence waits in its own blocks, which it keeps alive.
constexpr std::uint64_t writeBehindPages = 1;
/// The writing thread keeps slices and hands runs of them to the system in one call, so the sound of a channel, a
/// few KiB a frame, needs no copy through the cache's page.
constexpr std::uint64_t smallestUncachedSlice = 2 << 10;

/// A page of the size that direct I/O hands the system at once.
constexpr std::uint64_t defaultPageSize = std::uint64_t{4} * 1024 * 1024;

struct Buffering {
    bool isDirect = true;
    std::uint64_t pageSize = defaultPageSize;
    bool pageSizeIsTheHosts = false;
    std::uint64_t pageCount = 1;
};

Buffering bufferingOf(const FileWritingPolicy* policy)
{
    Buffering buffering;
    if (!policy)
        return buffering;
    buffering.isDirect = policy->useDirectFileIO();
    if (const Core::UInt64* size = policy->fileSystemIOPageSize(FileWritingPolicy::MULTIPLEXED_ESSENCE)) {
        buffering.pageSize = *size;
        buffering.pageSizeIsTheHosts = true;
    }
    if (const Core::UInt64* count = policy->fileSystemIOMaxPagesCount(FileWritingPolicy::MULTIPLEXED_ESSENCE))
        buffering.pageCount = *count;
    return buffering;
}

std::uint64_t flushPeriodOf(const FileWritingPolicy* policy, const AssetInfo& assetInfo)
{
    const std::uint64_t period = policy ? policy->flushPeriod() : 0;
    if (period == 0)
        return 0;

    const Rational32 editRate = AssetInfoHandler::computeEditRate(assetInfo);
    const std::uint64_t editUnitDuration =
        (1000 * std::int64_t{editRate.denominator()} + editRate.numerator() - 1) / editRate.numerator();
    if (period >= editUnitDuration)
        return period;
    VANTREL_LOG_WARN(L"FlushPeriod specified in the FileWritingPolicy is less than edit unit duration. Setting "
                     L"FlushPeriod to the edit unit duration: "
                     << editUnitDuration << L".");
    return editUnitDuration;
}

/// An upload never allows seeking.
DataSink_ptr openFTP(const std::wstring& url, const Buffering& buffering)
{
    constexpr std::uint64_t noAlignment = 0;
    return std::make_shared<DataIO::BufferedProxyDataSink>(DataIO::createFTPDataSink(url), buffering.pageSize,
                                                           noAlignment);
}

/// A file that takes bytes of any size at any place leaves the cache only the small writes between two slices, the
/// keys, lengths and fill of a frame: every write from `smallestUncachedTransfer` on passes it by. A page of the
/// default size spread those few bytes over megabytes of memory that each job touched for the first time; a page of
/// that size is enough, and its block fits in what the frames touch anyway.
std::uint64_t cachePageSize(const Buffering& buffering, std::uint64_t alignment)
{
    if (alignment != 0 || buffering.pageSizeIsTheHosts)
        return buffering.pageSize;
    return DataIO::smallestUncachedTransfer;
}

DataSink_ptr openFile(const std::wstring& path, const Buffering& buffering, DataIO::IDataSinkListener* listener)
{
    // Claimed for the job's life, so that a second job given the path fails before it empties the file.
    const auto file = std::make_shared<DataIO::FileDataSinkSource>(
        path, FileIO::CreateAlways,
        FileIO::ExclusiveWrite | (buffering.isDirect ? FileIO::NoBuffering : FileIO::SequentialScan));
    file->setListener(listener);
    // The system takes the bytes on a thread of its own, while the target goes on with the next frames.
    const auto behind = std::make_shared<DataIO::WriteBehindDataSink>(file, writeBehindPages * buffering.pageSize);
    const std::uint64_t alignment = file->optimalBufferAlignment();
    return std::make_shared<DataIO::RandomAccessBufferedProxyDataSink>(
        behind, cachePageSize(buffering, alignment), alignment, buffering.pageCount, smallestUncachedSlice);
}

} // namespace

TargetSink::TargetSink(const FileBasedAsset& targetAsset, const AssetInfo& assetInfo)
    : m_flushPeriod(flushPeriodOf(targetAsset.fileWritingPolicy(), assetInfo))
{
    const std::wstring path = QVPathUtils::decodeIfFileURL(targetAsset.mediaFilePath(0));
    const Buffering buffering = bufferingOf(targetAsset.fileWritingPolicy());
    if (QVPathUtils::isFTPURL(path.c_str()))
        m_sink = openFTP(path, buffering);
    else
        m_sink = openFile(path, buffering, m_flushPeriod != 0 ? static_cast<IDataSinkListener*>(this) : nullptr);
}

MXF::SDK::DataIO::RandomAccessDataSink* TargetSink::randomAccessSink() const
{
    return dynamic_cast<MXF::SDK::DataIO::RandomAccessDataSink*>(m_sink.get());
}

void TargetSink::flushIfDue()
{
    if (m_flushPeriod == 0)
        return;
    const Clock::time_point lastWrite{Clock::duration(m_lastWriteTime.load(std::memory_order_relaxed))};
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastWrite);
    if (static_cast<std::uint64_t>(elapsed.count()) > m_flushPeriod)
        DataIO::flushIfFlushable(m_sink.get());
}

void TargetSink::complete()
{
    DataIO::flushIfFlushable(m_sink.get());
    m_sink->finish();
}

} // namespace Vantrel::Processors::Op1a
