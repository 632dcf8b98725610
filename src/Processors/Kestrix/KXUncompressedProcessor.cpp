/*
 * Changes uncompressed pictures by pulling units from an input source, pushing them into a Kestrix
 * transform driver and writing the resulting frames to an output sink. One shared implementation
 * serves both the colour model conversion and the filter, which differ in a small constant record
 * holding a mapping function, a message and a flag. The mapping is chosen during construction and
 * may rewrite the output track, so the output is made after it. A mutex keeps a refresh from
 * clearing the driver while a unit is pushed or the driver is flushed. The factories at the end
 * list reachable formats and build the matching processor.
 */
#include "Processors/Kestrix/KXUncompressedProcessor.h"

#include "DataFormats/KXDataFormatManager.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/SingleTrackPushOutput.h"

#include <atomic>
#include <mutex>

namespace Vantrel::Processors {

namespace {

using Handler = PictureTrackInfoHandler;

// A free function because `KXUncompressedTransformKind` holds a plain function pointer, which
// cannot bind the manager instance itself.
KXPictureMapping_ptr colorModelConversionMapping(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    return KXDataFormatManager::instance().createColorModelConversionMapping(source, target);
}

KXPictureMapping_ptr filterMapping(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    return KXDataFormatManager::instance().createFilterMapping(source, target);
}

// Both kinds have static lifetime, which `Impl` depends on: it keeps a reference to its kind, not
// a copy.
constexpr KXUncompressedTransformKind colorModelConversion{
    colorModelConversionMapping, L"Could not create valid uncompressed color model conversion mapping.", false};
constexpr KXUncompressedTransformKind filter{filterMapping, L"Could not create valid uncompressed conversion mapping.",
                                             true};

} // namespace

class KXUncompressedProcessor::Impl final : public KestrixProcessorImpl, public IInputRefreshListener {
public:
    // The tracks and the kind are set before `initialize()` because
    // `createTransformDriverFactory()` reads them. That call belongs in this body and not in the
    // base constructor, where virtual calls would not yet reach the overrides of this class.
    Impl(KXUncompressedProcessor& owner, const std::wstring& name, PictureTrackInfo_const_ptr source,
         PictureTrackInfo_const_ptr target, const KXUncompressedTransformKind& kind)
        : KestrixProcessorImpl(owner, defaultPopWaitMs), m_inputTrackInfo(std::move(source)),
          m_outputTrackInfo(std::move(target)), m_kind(kind)
    {
        initialize();
        KIV_ENFORCE(!Handler::isCompressed(*m_inputTrackInfo), InvalidValue,
                    L"Input picture track info should be uncompressed.");
        m_pullInput = makeSingleTrackPullInput(name + L"_pullInput", m_inputTrackInfo, this);
        // Made after `initialize()`, so that it announces the track as the mapping filled it in
        // and not the one the caller asked for.
        m_pushOutput = std::make_unique<SingleTrackPushOutput>(name + L"_pushOutput", m_outputTrackInfo);
    }

    PullInput& pullInput() { return *m_pullInput; }
    PushOutput& pushOutput() { return *m_pushOutput; }

    // Handles at most one unit per call. With three units in the source, three calls return true,
    // and the fourth flushes the driver, closes the sink and returns false. An abort ends on the
    // same path as the end of the stream, so the sink is closed then too.
    bool nextIteration()
    {
        const DataIO::ElementUnitSource_ptr source = m_pullInput->inputTrackSource(0);
        KIV_ENFORCE(source != nullptr, InvalidState, L"The input of the processor is not connected.");
        if (!source->endOfStream() && !m_aborted) {
            std::optional<DataIO::ElementUnit> unit = source->read();
            if (unit && !unit->empty()) {
                // Taken only after the read, so a refresh need not wait for a slow source. It
                // covers both the driver check and the push, so `notifyRefresh()` cannot clear the
                // driver between them.
                const std::lock_guard lock(m_mutex);
                if (!isTransformDriverInitialized())
                    initializeTransformDriver();
                push(std::move(*unit));
                return true;
            }
            // A source may learn that it is at its end only by reading, so an empty result is
            // accepted if the end is now reported. An empty unit in mid-stream is an error.
            KIV_ENFORCE(source->endOfStream(), NotEnoughData,
                        L"Empty element unit is not expected before end of stream.");
        }
        {
            // The flush may still hand frames to `writeFrameOut()`, so the sink is closed only
            // after it. The inner scope releases the lock before that.
            const std::lock_guard lock(m_mutex);
            flush();
        }
        outputSink().close();
        return false;
    }

    // Sets an atomic flag without taking the mutex, so a caller on another thread does not wait
    // for a push in progress.
    void abort() { m_aborted = true; }

private:
    // Looked up at each use because the sink is connected after construction.
    DataIO::ElementUnitSink& outputSink()
    {
        const DataIO::ElementUnitSink_ptr sink = m_pushOutput->outputTrackSink(0);
        KIV_ENFORCE(sink != nullptr, InvalidState, L"The output of the processor is not connected.");
        return *sink;
    }

    // The mapping doubles as the driver factory that is returned. On the way, the requested output
    // track is replaced by the one the mapping filled in, so `m_outputTrackInfo` means the request
    // before this call and the actual result after it.
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        KIV_ENFORCE(m_inputTrackInfo, InvalidFormat, L"Invalid input picture track info handler.");
        KIV_ENFORCE(m_outputTrackInfo, InvalidFormat, L"Invalid desired output picture track info handler.");
        KXPictureMapping_ptr mapping = m_kind.createMapping(*m_inputTrackInfo, *m_outputTrackInfo);
        KIV_ENFORCE(mapping, OperationNotAllowed, m_kind.noMappingMessage);

        const PictureTrackInfo_ptr filled = mapping->filledTargetTrackInfo();
        // Levels and active area are adjusted while the track is still writable;
        // `m_outputTrackInfo` then holds it as const.
        Handler::transformColorLevels(*m_inputTrackInfo, *filled);
        if (m_kind.carriesActiveArea)
            Handler::transformActiveAreaRectangle(*m_inputTrackInfo, *filled);
        m_outputTrackInfo = filled;
        return mapping;
    }

    const wchar_t* role() const override { return L"picture conversion"; }

    bool continueProcessing() const override { return !m_aborted; }

    // Takes no lock of its own: `push()` and `flush()` run with `m_mutex` held, and a second lock
    // on the same thread would deadlock.
    void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata& metadata) override
    {
        outputSink().write(DataIO::ElementUnit(std::move(chain), metadata));
    }

    bool canRefresh() const override { return true; }

    // Returns a copy of the candidate that carries the current pre-charge, so a change in that
    // field alone does not show as a difference. With a current pre-charge of 0 and a candidate of
    // 12, the copy has 0. The candidate itself stays as it was.
    EssenceTrackInfo_const_ptr preValidateRefresh(std::size_t, EssenceTrackInfo_const_ptr current,
                                                  EssenceTrackInfo_const_ptr candidate) override
    {
        const EssenceTrackInfo_ptr comparable = candidate->clone();
        comparable->m_framePreCharge = current->m_framePreCharge;
        return comparable;
    }

    // Frames from before the seek must not mix with those after it, so the driver is cleared,
    // under the lock that `nextIteration()` holds while pushing.
    void notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr) override
    {
        const std::lock_guard lock(m_mutex);
        clear();
    }

    const PictureTrackInfo_const_ptr m_inputTrackInfo;
    // Not const, unlike the input track: `createTransformDriverFactory()` replaces it.
    PictureTrackInfo_const_ptr m_outputTrackInfo;
    const KXUncompressedTransformKind& m_kind;
    std::unique_ptr<PullInput> m_pullInput;
    std::unique_ptr<SingleTrackPushOutput> m_pushOutput;
    std::atomic<bool> m_aborted = false;
    /// A refresh clears the driver from another thread.
    std::mutex m_mutex;
};

// While `Impl` is being constructed `m_impl` is not yet set, so nothing its constructor calls may
// come back through the forwarding methods of the owner.
KXUncompressedProcessor::KXUncompressedProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                 PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target,
                                                 const KXUncompressedTransformKind& kind)
    : PullPushProcessor(session), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, name, std::move(source), std::move(target), kind))
{
}

// Defined here because destroying the `unique_ptr` needs the complete `Impl`.
KXUncompressedProcessor::~KXUncompressedProcessor() = default;

PullInput& KXUncompressedProcessor::pullInput()
{
    return m_impl->pullInput();
}

PushOutput& KXUncompressedProcessor::pushOutput()
{
    return m_impl->pushOutput();
}

bool KXUncompressedProcessor::nextIteration()
{
    return m_impl->nextIteration();
}

// Returns at once; the processing thread notices the flag at its next iteration, or when
// `continueProcessing()` is asked.
bool KXUncompressedProcessor::attemptToAbort()
{
    m_impl->abort();
    return true;
}

std::uint64_t KXUncompressedProcessor::processedEditUnitsCount()
{
    return m_impl->sentFramesCount();
}

void KXUncompressedProcessor::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t KXUncompressedProcessor::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void KXUncompressedProcessor::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t KXUncompressedProcessor::numWorkers() const
{
    return m_impl->numWorkers();
}

namespace {

// Runs while the base constructor's arguments are evaluated, so a bad pair is refused before any
// mapping is sought. Null checks come first because the later ones dereference both tracks.
PictureTrackInfo_const_ptr checkedConversionSource(PictureTrackInfo_const_ptr source,
                                                   const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(!Handler::isCompressed(*source), InvalidValue,
                L"Source track info handler is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*target), InvalidValue,
                L"Target track info handler is expected to be uncompressed.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidValue,
                L"Source stored width should be equal to target one.");
    KIV_ENFORCE(source->m_storedHeight == target->m_storedHeight, InvalidValue,
                L"Source stored height should be equal to target one.");
    // Width and height have passed by now, so this catches the rest: a missing pixel format, alpha
    // on one side only, or equal colour models.
    KIV_ENFORCE(ZuvoKXColorModelConverter::canHandle(*source, *target), InvalidFormat,
                L"Colorspace conversion is not supported for specified source/target picture track infos.");
    return source;
}

// Orders not listed, `COMPONENTORDER_UNKNOWN` included, count as having no alpha. A new order with
// alpha must be added here, or `targetCapabilities()` drops it for inputs with alpha.
bool hasAlphaOrder(ComponentOrder order)
{
    switch (order) {
    case COMPONENTORDER_UYAVYA_4224:
    case COMPONENTORDER_YUVA_4444:
    case COMPONENTORDER_BGRA_4444:
    case COMPONENTORDER_RGBA_4444:
    case COMPONENTORDER_ABGR_4444:
    case COMPONENTORDER_ARGB_4444:
    case COMPONENTORDER_AYUV_4444: return true;
    default: return false;
    }
}

} // namespace

// `target` is copied, not moved: argument evaluation order is unspecified, so a move could empty
// it before `checkedConversionSource()` reads it.
ZuvoKXColorModelConverter::ZuvoKXColorModelConverter(const MediaSessionInternal& session, const std::wstring& name,
                                                     PictureTrackInfo_const_ptr source,
                                                     PictureTrackInfo_const_ptr target)
    : KXUncompressedProcessor(session, name, checkedConversionSource(std::move(source), target), target,
                              colorModelConversion)
{
}

bool ZuvoKXColorModelConverter::canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    return source.m_pixelFormat && target.m_pixelFormat && source.m_storedWidth == target.m_storedWidth &&
           source.m_storedHeight == target.m_storedHeight && Handler::hasAlpha(source) == Handler::hasAlpha(target) &&
           Handler::colorModel(source) != Handler::colorModel(target);
}

// Adds no checks: `Impl` refuses a compressed source, and a pair without a mapping fails in
// `createTransformDriverFactory()`.
ZuvoKXFilterProcessor::ZuvoKXFilterProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                             PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target)
    : KXUncompressedProcessor(session, name, std::move(source), std::move(target), filter)
{
}

// Uses the manager's candidates only for pixel format and colour recommendation. Each target is
// otherwise a clone of the input, so its raster and remaining properties carry over.
std::list<PictureTrackInfo_ptr> ZuvoKXColorModelConverterFactory::targetCapabilities(const PictureTrackInfo& input,
                                                                                     const PictureTrackInfo* goal) const
{
    if (Handler::isCompressed(input))
        return {};
    const ColorRec sourceRec = Handler::identifyColorRec(input);
    std::list<PictureTrackInfo_ptr> targets;
    for (const PictureTrackInfo_ptr& candidate :
         KXDataFormatManager::instance().queryColorModelConversionTargetCapabilities(input)) {
        const ColorRec candidateRec = Handler::colorRec(*candidate);
        if (goal) {
            const ColorRec wantedRec = Handler::colorRec(*goal);
            // A goal without a recommendation accepts any candidate in its colour model. If it
            // names one, a candidate whose own is `NotSet` is skipped too.
            if (Handler::colorModel(*candidate) != Handler::colorModel(*goal) ||
                (wantedRec != ColorRec::NotSet && candidateRec != wantedRec))
                continue;
        }
        const ComponentOrder order = candidate->m_pixelFormat->componentOrder();
        if (Handler::hasAlpha(input) && !hasAlphaOrder(order))
            continue;

        const PictureTrackInfo_ptr target = input.clone();
        if (order != COMPONENTORDER_UNKNOWN)
            target->m_pixelFormat = createPixelFormat(order, candidate->m_pixelFormat->componentType());
        else
            target->m_pixelFormat = candidate->m_pixelFormat;
        // When the candidate names no recommendation, or the one identified for the input, the
        // clone keeps the input's settings untouched.
        if (candidateRec != ColorRec::NotSet && candidateRec != sourceRec)
            Handler::setColorRec(*target, candidateRec);
        // Follows the pixel format chosen above, so it must come after it: an alpha depth of 8
        // becomes 10 if the new components have 10 bits. An unset depth stays unset.
        if (target->m_alphaSampleDepth)
            target->m_alphaSampleDepth = target->m_pixelFormat->componentDepth();
        // The same test that the converter's constructor applies, made here on the finished
        // target.
        if (ZuvoKXColorModelConverter::canHandle(input, *target))
            targets.push_back(target);
    }
    return targets;
}

Processor_ptr ZuvoKXColorModelConverterFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                         const wchar_t* name, const UpstreamControls&,
                                                                         PictureTrackInfo_const_ptr input,
                                                                         PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXColorConverterFactory creating ZuvoKXColorConverter.");
    return std::make_shared<ZuvoKXColorModelConverter>(session, std::wstring(name) + L"_ZuvoKXColorConverter",
                                                       std::move(input), std::move(output));
}

// The goal is ignored, so the list is not narrowed towards it and the caller must choose.
std::list<PictureTrackInfo_ptr> ZuvoKXFilterProcessorFactory::targetCapabilities(const PictureTrackInfo& input,
                                                                                 const PictureTrackInfo*) const
{
    if (Handler::isCompressed(input))
        return {};
    return KXDataFormatManager::instance().queryFilterTargetCapabilities(input);
}

// An unsupported pair surfaces as an exception from the constructor, not as a null result.
Processor_ptr ZuvoKXFilterProcessorFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                     const wchar_t* name, const UpstreamControls&,
                                                                     PictureTrackInfo_const_ptr input,
                                                                     PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXFilterProcessorFactory created ZuvoKXFilterProcessor.");
    return std::make_shared<ZuvoKXFilterProcessor>(session, std::wstring(name) + L"_ZuvoKXFilterProcessor",
                                                   std::move(input), std::move(output));
}

} // namespace Vantrel::Processors
