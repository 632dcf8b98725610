#include "Processors/Kestrix/KestrixProcessorImpl.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Processors/Kestrix/VantrelKXBuffer.h"

#include <ios>
#include <sstream>

namespace Vantrel::Processors {

namespace {

using Driver = codecs::IKXTransformDriverSB;

bool has(std::uint64_t status, std::uint64_t bits)
{
    return (status & bits) != 0;
}

bool isError(std::uint64_t status)
{
    return has(status, Driver::Error);
}

} // namespace

KestrixProcessorImpl::KestrixProcessorImpl(const VantrelObject& owner, std::uint64_t popWaitMs)
    : m_popWaitMs(popWaitMs), m_owner(owner)
{
}

KestrixProcessorImpl::~KestrixProcessorImpl() = default;

std::wstring KestrixProcessorImpl::name() const
{
    return m_owner.objectName();
}

void KestrixProcessorImpl::initialize()
{
    m_transformDriverFactory = createTransformDriverFactory();
}

void KestrixProcessorImpl::initializeTransformDriver(std::uint32_t mostThreads)
{
    const std::lock_guard lock(m_driverMutex);
    VANTREL_LOG_INFO(L"Initializing " << name() << L" transform driver.");
    const NIBPtr<codecs::IKXNode> threads =
        KestrixHelpers::setupThreadConfiguration(m_maxThreadsCount, m_numWorkers, mostThreads);
    m_transformDriver = m_transformDriverFactory->createTransformDriver(threads.inArg());
    KIV_ENFORCE(m_transformDriver, ObjectCreationError,
                L"Unable to create transform driver from current Kestrix data format mapping.");
    KIV_ENFORCE(!m_bufferProvider, ObjectCreationError, L"Unable to create internal VantrelKXBufferProvider.");
    m_bufferProvider = Jovix::Uzo::makeComponent<VantrelKXBufferProvider>();
    const UzoResult result =
        m_transformDriver->InitWithBufferProvider(uzoQuery<codecs::IKXBufferProvider>(m_bufferProvider));
    KIV_ENFORCE(result == UzoResult_OK, ObjectCreationError,
                L"Unable to init the stream based adapted driver using our buffer provider.");
    VANTREL_LOG_INFO(name() << L" transform driver is initialized.");
}

void KestrixProcessorImpl::abandon()
{
    const std::lock_guard lock(m_driverMutex);
    if (m_transformDriver)
        m_transformDriver->Abandon();
}

void KestrixProcessorImpl::push(DataIO::ElementUnit&& unit)
{
    m_metadataQueue.push_back(unit.metadata());
    DataIO::Chain chain = unit.extractChainData();
    bool served = false;
    // The driver joins the slices of a unit again, so a picture may arrive in as many pieces as it was read in.
    while (!chain.empty()) {
        DataIO::Slice slice = chain.pop_front();
        pushSlice(std::move(slice), chain.empty() ? codecs::UnitBoundary::Ends : codecs::UnitBoundary::Continues,
                  served);
    }
}

void KestrixProcessorImpl::pushSlice(DataIO::Slice slice, codecs::UnitBoundary boundary, bool& served)
{
    ConstNIBPtr<codecs::IKXBuffer> buffer = makeInputBuffer(std::move(slice));
    std::uint64_t current = status();
    while (true) {
        if (!continueProcessing())
            return;
        if (isError(current))
            failOnDriverError(current);
        const bool accepts = has(current, Driver::AcceptsInput | Driver::Starved);
        if (has(current, Driver::OutputReady) && (!served || !accepts)) {
            // Output first, so that the driver never waits with full hands for room to take input; but only one
            // frame a unit where there is room, or the many that a driver of many threads finishes at once would all
            // leave in one iteration.
            popOneFrame(false);
            served = true;
            current = status();
            continue;
        }
        if (accepts) {
            const UzoResult result = m_transformDriver->PushFrame(std::move(buffer), boundary);
            // An abort from another thread since the look above abandons the driver, which refuses the push.
            if (result != UzoResult_OK && !continueProcessing())
                return;
            ++m_receivedFramesCount;
            KIV_ENFORCE(result == UzoResult_OK, IOError,
                        L"Unable to push frame into KestrixProcessor[" << name() << L"].");
            return;
        }
        constexpr std::uint64_t awaited = Driver::OutputReady | Driver::AcceptsInput | Driver::Starved;
        current = m_transformDriver->GetAsyncStatus(m_popWaitMs, awaited);
        KIV_ENFORCE(has(current, awaited), IOError,
                    L"KestrixProcessor[" << name() << L"] is busy yet we were unable to pop a frame from it within "
                                         << m_popWaitMs << L"ms. Received stream status: " << current
                                         << L", received frames count: " << m_receivedFramesCount
                                         << L", sent frames count: " << m_sentFramesCount << L".");
    }
}

void KestrixProcessorImpl::popOneFrame(bool discard)
{
    NIBPtr<codecs::IKXMemoryBuffer> buffer;
    const UzoResult result = m_transformDriver->PopFrame(buffer);
    KIV_ENFORCE(result == UzoResult_OK, CodecError,
                L"PopFrame failed from codec driver with error: " << result << L".");
    if (discard)
        return;
    KIV_ENFORCE(buffer, IOError, L"Pop succeeded from codec driver, but the returned buffer is null.");
    DataIO::Slice slice = detachOutputSlice(*buffer);
    KIV_ENFORCE(slice, IOError, L"KestrixProcessorImpl popped NULL output slice from IKXBuffer.");
    KIV_ENFORCE(!slice.empty(), IOError, L"KestrixProcessorImpl popped empty output slice from IKXBuffer.");

    DataIO::ElementUnit::Metadata metadata;
    if (!m_metadataQueue.empty()) {
        metadata = m_metadataQueue.front();
        m_metadataQueue.pop_front();
    }
    writeFrameOut(DataIO::Chain(std::move(slice)), metadata);
    ++m_sentFramesCount;
}

void KestrixProcessorImpl::flush()
{
    doFlush(false);
}

void KestrixProcessorImpl::clear()
{
    doFlush(true);
    // A drain ends early once the processor has all it must produce, as a decoder has at the end of a cut; what it
    // left in the driver would otherwise come out after the refresh.
    if (m_transformDriver)
        m_transformDriver->Discard();
    // The records of the frames thrown away must not go with the frames of the new input.
    m_metadataQueue.clear();
}

bool KestrixProcessorImpl::flushOneFrame()
{
    return flushStep(false);
}

void KestrixProcessorImpl::doFlush(bool discard)
{
    while (flushStep(discard)) {
    }
}

bool KestrixProcessorImpl::flushStep(bool discard)
{
    // A processor that needs no more has no reason to make the driver code what it still holds.
    if (!m_transformDriver || !continueProcessing())
        return m_flushing = false;
    std::uint64_t current = status();
    if (!std::exchange(m_flushing, true)) {
        VANTREL_LOG_INFO(L"KestrixProcessor[" << name() << L"] is about to flush. Received frames count: "
                                              << m_receivedFramesCount << L", sent frames count: " << m_sentFramesCount
                                              << L".");
        m_transformDriver->Flush();
        VANTREL_LOG_INFO(L"m_transformDriver -> Flush () succeeded.");
        current = status();
        VANTREL_LOG_INFO(L"KestrixProcessor[" << name() << L"]::flush () initial transform driver status: " << current);
    }

    while (true) {
        // The driver of an aborted processor is abandoned, which shows as an error.
        if (!continueProcessing())
            return m_flushing = false;
        if (isError(current))
            failOnDriverError(current);
        if (has(current, Driver::OutputReady)) {
            popOneFrame(discard);
            return true;
        }
        if (has(current, Driver::FlushDone))
            return m_flushing = false;
        current = m_transformDriver->GetAsyncStatus(m_popWaitMs, Driver::OutputReady | Driver::FlushDone);
        VANTREL_LOG_INFO(L"KestrixProcessor[" << name()
                                              << L"]::flush () transform driver status after waiting for "
                                                 L"flush_done/output_ready: "
                                              << current);
        if (!continueProcessing()) {
            VANTREL_LOG_INFO(L"Leaving KestrixProcessor[" << name()
                                                          << L"]::flush () as this -> continueProcessing () returned "
                                                             L"false.");
            return m_flushing = false;
        }
        if (!has(current, Driver::OutputReady | Driver::FlushDone)) {
            VANTREL_LOG_INFO(L"KestrixProcessor["
                             << name()
                             << L"]::flush () is not aborted, not yet received required number of edit units, but "
                                L"input stream is finished/closed. Checking for error condition with: "
                             << current << L".");
            KIV_ENFORCE(!has(current, Driver::Starved) && !isError(current), InvalidState,
                        L"KestrixProcessor::flush received unexpected IKXTransformDriver::GetAsyncStatus: " << current
                                                                                                            << L".");
        }
    }
}

void KestrixProcessorImpl::failOnDriverError(std::uint64_t status) const
{
    std::wostringstream state;
    state << L"Received stream status: 0x" << std::hex << status << std::dec << L", received frames count: "
          << m_receivedFramesCount << L", sent frames count: " << m_sentFramesCount << L".";
    const std::string reason = m_transformDriver->GetErrorText();
    if (reason.empty()) {
        KIV_THROW(CodecError, L"The " << role() << L" failed without giving a reason. " << state.str()
                                      << L" The library's log may say more.");
    }
    // The driver's reason names the unit and what is wrong with it; its counters are for the log.
    VANTREL_LOG_ERROR(L"KestrixProcessor[" << name() << L"] failed. " << state.str());
    KIV_THROW(CodecError,
              L"The " << role() << L" failed. " << Kiv::Utilities::StringHelper::utf8ToWString(reason.c_str()));
}

} // namespace Vantrel::Processors
