/*
 * Feeds the units of one picture track to an IGOPCloser component and writes the frames it gives
 * back to a sink, each popped frame as a unit of its own. The outer class only forwards to Impl,
 * which holds the state. The component is created with the processor but configured when the first
 * unit arrives. Each nextIteration() pushes one input unit and takes out ready frames along the
 * way; after the last unit it flushes the component and closes the sink. The output comes into
 * being with the component's aux data, or after an input without units, and no frame is popped
 * before that.
 */
#include "Processors/Kestrix/ZuvoKXGOPCloser.h"

#include "Core/TimeUtils.h"
#include "DataIO/ElementUnit.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Kestrix/VantrelKXBuffer.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/SingleTrackPushOutput.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Kestrix/Drivers.h"
#include "platform/Codecs/Kestrix/Keys.h"
#include "platform/Machine/Cpus.h"

#include <atomic>
#include <numeric>
#include <sstream>

namespace Vantrel::Processors {

namespace {

using codecs::IGOPCloser;

// True if at least one of `bits` is set, not necessarily all of them: status 0b0100 with bits
// 0b0110 gives true. Callers join alternatives with | and rely on this.
bool has(std::uint64_t status, std::uint64_t bits)
{
    return (status & bits) != 0;
}

/// `frames` at `editRate`, in seconds, in lowest terms with a positive denominator.
Rational64 framesInSeconds(std::int64_t frames, const Rational32& editRate)
{
    const std::int64_t rateNumerator = editRate.numerator();
    // Dividing before multiplying keeps the products small: 48000 frames at 24000/1001 have the
    // common divisor 24000, which leaves 2 * 1001 over 1, so 2002 seconds.
    const std::int64_t divisor = std::gcd(frames, rateNumerator);
    if (frames == 0 || divisor == 0)
        return Rational64(0, 1);
    std::int64_t numerator = frames / divisor * editRate.denominator();
    std::int64_t denominator = rateNumerator / divisor;
    // std::gcd never returns a negative value, so the sign of a negative rate ends up in the
    // denominator and has to be moved to the numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return Rational64(numerator, denominator);
}

// Gives the digits without a prefix, so 26 becomes `1a`; the messages write the 0x themselves.
std::wstring hex(std::uint64_t value)
{
    std::wostringstream text;
    text << std::hex << value;
    return text.str();
}

} // namespace

/// Drives the closer component on the processor's thread. Only the abort flag, the preload flag and the count of
/// frames written are touched from other threads.
class ZuvoKXGOPCloser::Impl {
public:
    // Throws on a null `input` and when the component cannot be created. Members are initialized
    // in the order of their declaration, so requireInput() has refused a null before outputOf()
    // dereferences the pointer.
    Impl(ZuvoKXGOPCloser& owner, const std::wstring& name, PictureTrackInfo_const_ptr input, std::uint64_t timeoutMs)
        : m_owner(owner), m_inputTrackInfo(requireInput(std::move(input))),
          m_outputTrackInfo(outputOf(*m_inputTrackInfo)), m_timeoutMs(timeoutMs)
    {
        initialize();
        // No refresh listener: the closer cannot start over at another point.
        m_pullInput = makeSingleTrackPullInput(name + L"_pullInput", m_inputTrackInfo, nullptr);
    }

    PullInput& pullInput() { return *m_pullInput; }

    PushOutput& pushOutput()
    {
        KIV_ENFORCE(m_pushOutput, InvalidState, L"ZuvoKXGOPCloser has not yet been preloaded.");
        return *m_pushOutput;
    }

    // One step on the processor's thread: true asks for another call, false means that the sink
    // has been closed. An abort stops the reading just as the end of the stream does, and both
    // lead on to the closing part.
    bool nextIteration()
    {
        const DataIO::ElementUnitSource_ptr source = m_pullInput->inputTrackSource(0);
        KIV_ENFORCE(source != nullptr, InvalidState, L"The input of ZuvoKXGOPCloser is not connected.");
        if (!source->endOfStream() && !m_aborted) {
            std::optional<DataIO::ElementUnit> unit = source->read();
            if (unit && !unit->empty()) {
                process(std::move(*unit));
                return true;
            }
            // A source may notice its end only while reading, so an empty result is accepted if
            // endOfStream() has turned true by now. In the middle of a stream it is an error.
            KIV_ENFORCE(source->endOfStream(), NotEnoughData,
                        L"Empty element unit is not expected before end of stream.");
        }
        if (m_initialized) {
            // False means that the output has only just been built. Returning here lets a sink be
            // connected before the next call pops the frames that are waiting.
            if (!flush())
                return true;
        } else if (!m_pushOutput) {
            // No unit ever reached the closer, so it was not configured and there is nothing to
            // flush. An output with origin 0 is still built, so that a sink can be connected and
            // closed. The check of m_pushOutput keeps repeated calls from replacing that output.
            initializeOutput(0);
        }
        const DataIO::ElementUnitSink_ptr sink = pushOutput().outputTrackSink(0);
        // As long as no sink is connected the caller has to come again. That runs flush() once
        // more, where m_flushCalled prevents a second Flush() on the component.
        if (!sink)
            return true;
        sink->close();
        return false;
    }

    // Only sets a flag that the processing thread reads between its steps. A wait on the closer
    // that is already under way is not interrupted from here, so the abort may be noticed only
    // when that wait returns.
    void abort() { m_aborted = true; }
    bool isPreloaded() const { return m_isPreloaded; }
    std::uint64_t sentFramesCount() const { return m_sentFramesCount; }

    void setMaxThreadsCount(std::uint32_t count) { m_maxThreadsCount = count; }
    std::uint32_t maxThreadsCount() const { return m_maxThreadsCount; }
    void setNumWorkers(std::uint32_t count) { m_numWorkers = count; }
    std::uint32_t numWorkers() const { return m_numWorkers; }

private:
    static PictureTrackInfo_const_ptr requireInput(PictureTrackInfo_const_ptr input)
    {
        KIV_ENFORCE(input, InvalidValue, L"Input picture track info can't be empty.");
        return input;
    }

    static PictureTrackInfo_ptr outputOf(const PictureTrackInfo& input)
    {
        // The change goes into a copy, because initializeGOPCloser() still needs the pre-charge of
        // the input's own description. The zero stands until initializeOutput() replaces it with
        // the closer's origin.
        PictureTrackInfo_ptr output = input.clone();
        output->m_framePreCharge = Rational64(0, 1);
        return output;
    }

    std::wstring name() const { return m_owner.objectName(); }

    // Begins with bare hex digits, so the caller's text must end in 0x. Status 5 after 12 pushes
    // and 9 popped frames gives `5, received frames count: 12, sent frames count: 9`.
    std::wstring statusReport(std::uint64_t status) const
    {
        return hex(status) + L", received frames count: " + std::to_wstring(m_receivedFramesCount) +
               L", sent frames count: " + std::to_wstring(m_sentFramesCount);
    }

    /// The refusal's own sentences with the status, then the closer's reason, which names the edit unit.
    std::wstring failure(std::uint64_t status, const wchar_t* during) const
    {
        const std::string reason = m_gopCloser->GetErrorText();
        return KIV_TEXT(L"Internal error signaled in GOP Closer "
                        << during << L". Received stream status: 0x" << statusReport(status)
                        << L". Please check log for more details." << (reason.empty() ? L"" : L" ")
                        << Kiv::Utilities::StringHelper::utf8ToWString(reason.c_str()));
    }

    // Called from the constructor, so a component that cannot be created is reported there and not
    // in the middle of a stream. Both the result code and the pointer are checked, since later
    // code dereferences the pointer without a test.
    void initialize()
    {
        const UzoPtr<IUzoComponentFactory> factory = Utilities::uzoComponentFactory();
        KIV_ENFORCE(factory, IOError, L"Could not query plug-in host.");
        m_gopCloser.reset();
        const UzoResult result = factory->CreateComponent(codecs::UzoCompID_GOPCloser, nullptr, codecs::IID_IGOPCloser,
                                                          m_gopCloser.outArgUntyped());
        KIV_ENFORCE(result == UzoResult_OK, IOError, L"Failed to create IGOPCloser. UZORESULT: " << result << L".");
        KIV_ENFORCE(m_gopCloser, IOError, L"Nullptr creating IGOPCloser.");
    }

    // Called by process() while m_initialized is false. The thread count and the pre-charge are
    // read here, so a thread count set after the first unit has no effect on the closer.
    void initializeGOPCloser()
    {
        VANTREL_LOG_INFO(L"Initializing " << name() << L".");
        const NIBPtr<codecs::IKXNode> configuration = codecs::kxnode(codecs::node_closer_config);

        const std::uint32_t usableCpus = Machine::usableCpuCount();
        // With 8 usable CPUs, the default limit of 4 gives 4 threads, a limit of 16 gives 8, and 0
        // also gives 8.
        const std::uint32_t threads = m_maxThreadsCount == 0 ? usableCpus : std::min(m_maxThreadsCount, usableCpus);
        VANTREL_LOG_INFO(L"Setting GOPCloser to use " << threads << L" threads.");
        codecs::kxnode_set<std::uint64_t>(configuration, codecs::ccon_thread_count, threads);

        KIV_ENFORCE(m_inputTrackInfo->m_framePreCharge.has_value(), InvalidValue,
                    L"Frame precharge was not set in input track");
        // The pre-charge is in seconds and the closer wants edit units: 2/25 s at an edit rate of
        // 25 gives start point 2.
        const std::int64_t startPoint =
            Core::convertSecondsToUnits(*m_inputTrackInfo->m_framePreCharge, m_inputTrackInfo->m_editRate);
        VANTREL_LOG_INFO(L"Setting GOPCloser to have " << startPoint << L" as desired start point.");
        codecs::kxnode_set<std::uint64_t>(configuration, codecs::ccon_desired_start_point, startPoint);

        KIV_ENFORCE(!m_bufferProvider, ObjectCreationError, L"Unable to create internal VantrelKXBufferProvider.");
        m_bufferProvider = Jovix::Uzo::makeComponent<VantrelKXBufferProvider>();
        const UzoResult result =
            m_gopCloser->Configure(uzoQuery<codecs::IKXBufferProvider>(m_bufferProvider), *configuration);
        KIV_ENFORCE(result == UzoResult_OK, IOError, L"Failed to configure IGOPCloser. UZORESULT: " << result << L".");
        // Set only after Configure() has succeeded, because nextIteration() takes this flag to
        // mean that the closer can be flushed.
        m_initialized = true;
        VANTREL_LOG_INFO(name() << L" is initialized.");
    }

    // Splits the unit into its slices and pushes them in order, marking where the unit ends. A
    // unit of three slices goes in as Continues, Continues, Ends. After an abort pushSlice()
    // returns without pushing, so the remaining slices are dropped one by one.
    void process(DataIO::ElementUnit&& unit)
    {
        if (!m_initialized)
            initializeGOPCloser();
        DataIO::Chain chain = unit.extractChainData();
        while (!chain.empty()) {
            DataIO::Slice slice = chain.pop_front();
            // The slice has already been taken off the chain, so an empty chain means that this
            // one is the last of the unit.
            pushSlice(std::move(slice), chain.empty() ? codecs::UnitBoundary::Ends : codecs::UnitBoundary::Continues);
        }
    }

    // Pushes one slice, first making room by taking out whatever the closer has ready. It returns
    // after exactly one PushFrame() call, or without one after an abort; other outcomes throw.
    void pushSlice(DataIO::Slice slice, codecs::UnitBoundary boundary)
    {
        ConstNIBPtr<codecs::IKXBuffer> buffer = makeInputBuffer(std::move(slice));
        KIV_ENFORCE(buffer, IOError, L"Unable to query IID_IKXBuffer from Vantrel KXBuffer.");
        // Kept for the whole call, since popAux() may change m_isPreloaded midway and the mask
        // must still fit the error text chosen below. Before the preload the mask leaves out
        // OutputReady: frames cannot be taken yet, so that bit would end the wait with nothing to
        // do.
        const bool preloaded = m_isPreloaded;
        const std::uint64_t mask = preloaded ? IGOPCloser::OutputReady | IGOPCloser::AcceptsInput | IGOPCloser::Starved
                                             : IGOPCloser::AcceptsInput | IGOPCloser::Starved | IGOPCloser::AuxReady;
        std::uint64_t status = m_gopCloser->GetAsyncStatus(0, 0);
        bool auxPopped = false;
        while (true) {
            if (has(status, IGOPCloser::Error)) {
                // An error that shows up once an abort has been asked for is not reported, because
                // the stream is being given up anyway.
                if (m_aborted)
                    return;
                KIV_THROW(CodecError, failure(status, L"during processing"));
            }
            if (m_aborted)
                return;
            if (has(status, IGOPCloser::AuxReady) && !m_isPreloaded) {
                popAux();
                // Keeps this call from popping frames although m_isPreloaded is now true: nobody
                // has had the chance to connect a sink to the new output. Frames are popped from
                // the next slice on.
                auxPopped = true;
                if (m_aborted)
                    return;
            }
            // The frames wait until the next layer is connected, which comes after the preload.
            if (has(status, IGOPCloser::OutputReady) && m_isPreloaded && !auxPopped) {
                popOneFrame();
                // Polls without waiting, so that all ready frames are drained one after another
                // before the slice is offered.
                status = m_gopCloser->GetAsyncStatus(0, 0);
                continue;
            }
            if (has(status, IGOPCloser::AcceptsInput | IGOPCloser::Starved)) {
                // The buffer is moved from only here, and this branch always leaves the loop, so
                // no later round can see an emptied pointer.
                const UzoResult result = m_gopCloser->PushFrame(std::move(buffer), boundary);
                ++m_receivedFramesCount;
                KIV_ENFORCE(result == UzoResult_OK, IOError, L"Unable to push frame into GOP Closer.");
                return;
            }
            // Nothing could be done with the last status, so wait for one of the bits in `mask`.
            // If none of them is set afterwards, the wait has brought no progress and processing
            // ends with an exception.
            status = m_gopCloser->GetAsyncStatus(m_timeoutMs, mask);
            KIV_ENFORCE(has(status, mask), IOError,
                        (preloaded ? L"ZuvoKXGOPCloser is busy yet we were unable to pop a frame from it within "
                                   : L"ZuvoKXGOPCloser is busy yet we were unable to get Aux metadata from it within ")
                            << m_timeoutMs << L"ms. Received stream status: 0x" << statusReport(status) << L".");
        }
    }

    // Turns the closer's aux data into the output description and so completes the preload. The
    // stream type is checked first: with any value but 1 or 2 it throws, and no output is built.
    void popAux()
    {
        const NIBPtr<codecs::IKXNode> aux = codecs::kxnode(codecs::node_closer_aux);
        const UzoResult result = m_gopCloser->PopAux(*aux);
        KIV_ENFORCE(result == UzoResult_OK, CodecError, L"PopAux from IGOPCloser with error: " << result << L".");
        const auto streamType = codecs::kxnode_get_value<std::uint64_t>(aux, codecs::caux_stream_type);
        KIV_ENFORCE(streamType == 1 || streamType == 2, InvalidFormat,
                    L"Unknown or undefined stream type received from GOP Closer, with value: " << streamType << L".");
        initializeOutput(static_cast<std::int64_t>(codecs::kxnode_get_value<std::uint64_t>(aux, codecs::caux_origin)));
    }

    // Runs once per processor, either from popAux() or for an input without units. `origin` counts
    // frames: 2 at an edit rate of 25/1 becomes a pre-charge of 2/25 s.
    void initializeOutput(std::int64_t origin)
    {
        const PictureTrackInfo_ptr output = m_outputTrackInfo->clone();
        output->m_framePreCharge = framesInSeconds(origin, output->m_editRate);
        m_outputTrackInfo = output;
        m_pushOutput = std::make_unique<SingleTrackPushOutput>(name() + L"_pushOutput", m_outputTrackInfo);
        // Must come after m_pushOutput is set. Another thread may poll this atomic flag and call
        // pushOutput() as soon as it reads true.
        m_isPreloaded = true;
    }

    // Needs OutputReady in the last status and a completed preload, because writeFrameOut() goes
    // through pushOutput(), which throws before that.
    void popOneFrame()
    {
        NIBPtr<codecs::IKXMemoryBuffer> buffer;
        const UzoResult result = m_gopCloser->PopFrame(buffer);
        KIV_ENFORCE(result == UzoResult_OK, CodecError,
                    L"PopFrame failed from IGOPCloser with error: " << result << L".");
        KIV_ENFORCE(buffer, IOError, L"Pop succeeded from IGOPCloser, but the returned buffer is null.");
        DataIO::Slice slice = detachOutputSlice(*buffer);
        KIV_ENFORCE(slice, IOError, L"IGOPCloser popped NULL output slice from IKXBuffer.");
        KIV_ENFORCE(!slice.empty(), IOError, L"IGOPCloser popped empty output slice from IKXBuffer.");
        ++m_sentFramesCount;
        writeFrameOut(DataIO::Chain(std::move(slice)));
    }

    void writeFrameOut(DataIO::Chain&& chain)
    {
        const DataIO::ElementUnitSink_ptr sink = pushOutput().outputTrackSink(0);
        // A missing sink is an error here, while nextIteration() just waits for one at the end:
        // the frame has already left the closer and would be lost.
        KIV_ENFORCE(sink, InvalidState, L"The output of ZuvoKXGOPCloser is not connected.");
        sink->write(DataIO::ElementUnit(std::move(chain)));
    }

    /// True once the stream is closed; false when the preload has just completed and the caller must come again.
    bool flush()
    {
        if (!m_gopCloser)
            return true;
        // flush() is entered again after a late preload and while no sink is connected, but the
        // component must be told only once that the input is over.
        if (!m_flushCalled) {
            VANTREL_LOG_INFO(L"IGOPCloser is about to flush. Received frames count: "
                             << m_receivedFramesCount << L", sent frames count: " << m_sentFramesCount << L".");
            const UzoResult result = m_gopCloser->Flush();
            KIV_ENFORCE(result == UzoResult_OK, CodecError,
                        L"Failed to call flush on IGOPCloser. UZORESULT: " << result << L".");
            VANTREL_LOG_INFO(L"IGOPCloser::Flush () succeeded.");
            m_flushCalled = true;
        }
        std::uint64_t status = m_gopCloser->GetAsyncStatus(0, 0);
        VANTREL_LOG_INFO(L"IGOPCloser::flush () cycle initial status: 0x" << hex(status));
        // FlushDone alone is not enough, because finished frames may still be waiting inside the
        // closer. The stream is over only when OutputReady is clear as well.
        if (has(status, IGOPCloser::FlushDone) && !has(status, IGOPCloser::OutputReady))
            return true;

        // AuxReady is waited for only while the preload is outstanding. The mask can stay fixed
        // during the loop, because popAux() is followed at once by a return.
        const std::uint64_t mask =
            IGOPCloser::OutputReady | IGOPCloser::FlushDone | (m_isPreloaded ? 0 : std::uint64_t{IGOPCloser::AuxReady});
        while (true) {
            if (has(status, IGOPCloser::Error))
                KIV_THROW(IOError, failure(status, L"during flush"));
            if (has(status, IGOPCloser::OutputReady) && m_isPreloaded) {
                VANTREL_LOG_INFO(
                    L"IGOPCloser::flush () popOneFrame, as more contents were made available during flush.");
                // One frame is popped per round; the status read at the end of the round tells
                // whether more are ready.
                popOneFrame();
            }
            // Reached when the input was too short to complete the preload while it was being
            // pushed. Frames stay in the closer until the caller has come back with the output in
            // place.
            if (!m_isPreloaded && has(status, IGOPCloser::AuxReady)) {
                popAux();
                VANTREL_LOG_INFO(L"Completed preload during IGOPCloser::flush ().");
                return false;
            }
            status = m_gopCloser->GetAsyncStatus(m_timeoutMs, mask);
            VANTREL_LOG_INFO(L"IGOPCloser::flush () status after waiting for flush_done/output_ready: 0x"
                             << hex(status));
            if (m_aborted) {
                VANTREL_LOG_INFO(L"Leaving IGOPCloser::flush () as this -> continueProcessing () returned false.");
                // Returning true sends nextIteration() on to close the sink, although frames may
                // be left in the closer.
                return true;
            }
            constexpr std::uint64_t awaited = IGOPCloser::OutputReady | IGOPCloser::FlushDone | IGOPCloser::AuxReady;
            if (!has(status, awaited)) {
                VANTREL_LOG_INFO(L"IGOPCloser::flush () is not aborted, not yet received required number of edit "
                                 L"units, but input stream is finished/closed. Checking for error condition with: 0x"
                                 << hex(status) << L".");
                // After Flush() no more input will come, so a closer that reports only Starved
                // could never finish. A status with none of the tested bits is no error, and the
                // loop waits again.
                KIV_ENFORCE(!has(status, IGOPCloser::Error | IGOPCloser::Starved), InvalidState,
                            L"IGOPCloser::flush received unexpected IGOPCloser::GetAsyncStatus: 0x"
                                << statusReport(status) << L". Please check log for more details.");
            }
            if (has(status, IGOPCloser::FlushDone) && !has(status, IGOPCloser::OutputReady))
                return true;
        }
    }

    ZuvoKXGOPCloser& m_owner;
    // Has to be declared before m_outputTrackInfo, whose initializer reads it.
    const PictureTrackInfo_const_ptr m_inputTrackInfo;
    PictureTrackInfo_const_ptr m_outputTrackInfo;
    std::unique_ptr<PullInput> m_pullInput;
    std::unique_ptr<SingleTrackPushOutput> m_pushOutput;
    std::atomic<bool> m_aborted = false;
    bool m_initialized = false;
    bool m_flushCalled = false;
    std::atomic<bool> m_isPreloaded = false;
    const std::uint64_t m_timeoutMs;
    std::uint32_t m_maxThreadsCount = 4;
    std::uint32_t m_numWorkers = 2;
    // Counts calls of PushFrame(), which means slices and not whole units: a unit of three slices
    // adds 3.
    std::uint64_t m_receivedFramesCount = 0;
    std::atomic<std::uint64_t> m_sentFramesCount = 0;
    // Declared before m_gopCloser, so that it is released after the closer that was configured
    // with it.
    NIBPtr<VantrelKXBufferProvider> m_bufferProvider;
    NIBPtr<IGOPCloser> m_gopCloser;
};

// Impl gets a reference to an object still under construction. It only stores it here and uses the
// `name` argument instead, so nothing is called on the owner too early.
ZuvoKXGOPCloser::ZuvoKXGOPCloser(const MediaSessionInternal& session, const std::wstring& name,
                                 PictureTrackInfo_const_ptr input)
    : PullPushProcessor(session), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, name, std::move(input), timeoutMs))
{
}

// Defined here because std::unique_ptr can destroy Impl only where Impl is a complete type.
ZuvoKXGOPCloser::~ZuvoKXGOPCloser() = default;

PullInput& ZuvoKXGOPCloser::pullInput()
{
    return m_impl->pullInput();
}

PushOutput& ZuvoKXGOPCloser::pushOutput()
{
    return m_impl->pushOutput();
}

bool ZuvoKXGOPCloser::nextIteration()
{
    return m_impl->nextIteration();
}

// True means that the request was noted, not that processing has stopped; the next steps of the
// iteration see the flag.
bool ZuvoKXGOPCloser::attemptToAbort()
{
    m_impl->abort();
    return true;
}

// Counts frames popped from the closer, so it stays 0 during the preload however much input has
// been read.
std::uint64_t ZuvoKXGOPCloser::processedEditUnitsCount()
{
    return m_impl->sentFramesCount();
}

bool ZuvoKXGOPCloser::isPreloaded() const
{
    return m_impl->isPreloaded();
}

void ZuvoKXGOPCloser::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoKXGOPCloser::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoKXGOPCloser::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t ZuvoKXGOPCloser::numWorkers() const
{
    return m_impl->numWorkers();
}

} // namespace Vantrel::Processors
