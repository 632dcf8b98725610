/*
 * Lends memory to a Kestrix driver and takes the finished frames back, without a copy where the
 * buffer is our own. For input, makeInputBuffer wraps a pushed slice; for output, the driver gets
 * an empty buffer from the provider and allocates a block in it, and detachOutputSlice later takes
 * the slice out. Whether m_block is set tells the two kinds apart. A logger shared by all buffers
 * counts allocated bytes while performance logging is active, and a helper turns the thread
 * settings into the driver's configuration node.
 */
#include "Processors/Kestrix/VantrelKXBuffer.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Utilities/PerformanceLoggerImpl.h"
#include "platform/Codecs/Kestrix/Keys.h"
#include "platform/Machine/Cpus.h"

#include <atomic>
#include <chrono>

namespace Vantrel::Processors {

namespace {

using MXF::SDK::DataIO::Slice;
using Utilities::PerformanceLoggerImpl;

/// The memory that the buffers of all drivers hold, for the performance log.
class KXLevelLogger {
public:
    static KXLevelLogger& instance()
    {
        static KXLevelLogger logger;
        return logger;
    }

    void allocated(std::uint64_t size)
    {
        // fetch_add returns the sum before the addition, so size is added once more to get the
        // total with this block.
        const std::uint64_t total = m_totalBytes.fetch_add(size) + size;
        const std::int64_t now = elapsedNs();
        std::int64_t last = m_lastReportNs.load();
        // At most one line a second; the first allocation always reports, since nothing has been reported yet.
        constexpr std::int64_t reportIntervalNs = 1'000'000'000;
        if (now - last <= reportIntervalNs && last != neverReported)
            return;
        // Threads that read the same last time compete here; the exchange succeeds for one of
        // them, which writes the line, and the others leave without one.
        if (!m_lastReportNs.compare_exchange_strong(last, now))
            return;
        PerformanceLoggerImpl::getInstance().writeMsg(std::to_wstring(now) + L'\t' + std::to_wstring(total),
                                                      PerformanceLoggerImpl::KXLevel);
    }

    void released(std::uint64_t size) { m_totalBytes.fetch_sub(size); }

private:
    static constexpr std::int64_t neverReported = -1;

    std::int64_t elapsedNs() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_start).count();
    }

    // Times in the log count from the first use of the logger, when instance() constructs it.
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<std::uint64_t> m_totalBytes = 0;
    std::atomic<std::int64_t> m_lastReportNs = neverReported;
};

} // namespace

VantrelKXBuffer::~VantrelKXBuffer()
{
    if (m_allocated && PerformanceLoggerImpl::getInstance().isActive())
        KXLevelLogger::instance().released(m_allocatedSize);
}

UzoResult VantrelKXBuffer::Allocate(std::size_t size, std::uint8_t alignmentBits)
{
    try {
        // alignmentBits is an exponent: 4 asks for 1 << 4 = 16 bytes. The shift is done in 64
        // bits, so the exponent must stay below 64.
        m_block = DataIO::QVMemoryBlockFactory::instance().create(size, std::uint64_t{1} << alignmentBits);
    } catch (const Exceptions::BaseException&) {
        m_block = {};
    }
    // A block of size 0 may have no memory behind it, so a null pointer counts as a failure only
    // for larger sizes.
    if (!m_block || (size != 0 && !m_block->buffer()))
        return UzoResult_OutOfMemory;

    if (PerformanceLoggerImpl::getInstance().isActive())
        KXLevelLogger::instance().allocated(size);
    m_alignmentBits = alignmentBits;
    m_slice = Slice(m_block);
    m_allocated = true;
    m_allocatedSize = size;
    return UzoResult_OK;
}

UzoResult VantrelKXBuffer::SetBytesUsed(std::size_t size)
{
    if (!m_slice)
        return codecs::KXResult_NotAvailable;
    if (size > m_slice.size())
        return UzoResult_OutOfRange;
    // Only the slice gets shorter; the block keeps its size, which GetBytesAvailable still
    // reports. The limit is the current slice, so after a cut from 1000 to 400 bytes a request for
    // 600 is refused.
    m_slice.truncate(size);
    return UzoResult_OK;
}

void* VantrelKXBuffer::MutablePtr()
{
    if (!m_slice)
        return nullptr;
    KIV_ENFORCE(m_block, OperationNotAllowed,
                L"Cannot provide non-const pointer access to buffer that is external from Kestrix.");
    return m_slice.data();
}

const void* VantrelKXBuffer::ConstPtr() const
{
    return m_slice ? m_slice.data() : nullptr;
}

std::size_t VantrelKXBuffer::GetBytesUsed() const
{
    return m_slice.size();
}

std::size_t VantrelKXBuffer::GetBytesAvailable() const
{
    // After detachSlice the answer is 0, even though m_block may still be set.
    if (!m_slice)
        return 0;
    return m_block ? m_block->size() : m_slice.size();
}

void VantrelKXBuffer::assignSlice(Slice slice)
{
    KIV_ENFORCE(
        !m_block, OperationNotAllowed,
        L"Trying to assign a slice to a mutable Kestrix buffer. This can only be performed to an input buffer.");
    m_slice = std::move(slice);
}

Slice VantrelKXBuffer::detachSlice()
{
    // An empty slice stays behind, so both pointer getters answer null afterwards. m_block is
    // kept, so a buffer that has allocated still cannot become an input buffer.
    return std::exchange(m_slice, Slice());
}

UzoResult VantrelKXBufferProvider::QueryBuffer(NIBPtr<codecs::IKXMemoryBuffer>& buffer)
{
    buffer = Jovix::Uzo::makeComponent<VantrelKXBuffer>();
    return UzoResult_OK;
}

ConstNIBPtr<codecs::IKXBuffer> makeInputBuffer(Slice slice)
{
    const auto buffer = Jovix::Uzo::makeComponent<VantrelKXBuffer>();
    buffer->assignSlice(std::move(slice));
    return uzoQuery<codecs::IKXBuffer>(buffer);
}

Slice detachOutputSlice(codecs::IKXMemoryBuffer& buffer)
{
    if (auto* own = dynamic_cast<VantrelKXBuffer*>(&buffer))
        return own->detachSlice();
    // popOneFrame turns this empty slice into an IOError.
    if (!buffer.ConstPtr())
        return {};
    return Slice::copyOf({static_cast<const std::uint8_t*>(buffer.ConstPtr()), buffer.GetBytesUsed()});
}

namespace KestrixHelpers {

NIBPtr<codecs::IKXNode> setupThreadConfiguration(std::uint32_t threadsPerWorker, std::uint32_t workers,
                                                 std::uint32_t mostThreads)
{
    NIBPtr<codecs::IKXNode> node = codecs::kxnode(codecs::node_driver_allocation);
    const std::uint32_t usableCpus = Machine::usableCpuCount();
    // The smaller of the setting and the usable CPUs, with 0 meaning no setting. With 8 usable
    // CPUs, 0 gives 8, 2 gives 2 and 16 gives 8.
    const std::uint32_t threads =
        threadsPerWorker != 0 && threadsPerWorker < usableCpus ? threadsPerWorker : usableCpus;
    VANTREL_LOG_INFO(L"Setting codecs to use " << threads << L" threads per worker, with " << workers
                                               << L" workers running, and at most " << mostThreads
                                               << L" threads where every lane codes alike (0: no bound).");
    codecs::kxnode_set<std::uint32_t>(node, codecs::dalc_threads_per_worker, threads);
    codecs::kxnode_set<std::uint32_t>(node, codecs::dalc_workers, workers);
    codecs::kxnode_set<std::uint32_t>(node, codecs::dalc_most_threads_alike, mostThreads);
    return node;
}

} // namespace KestrixHelpers

} // namespace Vantrel::Processors
