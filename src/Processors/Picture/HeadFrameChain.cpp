/*
 * Links processors into a private pipeline and drives it without threads of its own. A unit
 * written to the input sink either runs straight through push-push processors or waits in the
 * adapter in front of a pull-push one, until `nextIteration` drains the adapters from front to
 * back. Behind a long-GOP decoder a filter drops the unwanted frames by counting them. The
 * finished frame's receiver may call `finish` from inside a running iteration, so the loops check
 * the flag between steps.
 */
#include "Processors/Picture/HeadFrameChain.h"

#include "DataIO/IdealPPASize.h"
#include "DataIO/PushPullAdapter.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/BaseDecoder.h"
#include "Processors/MultithreadedTransformControl.h"
#include "Processors/PullPushProcessor.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;

/// Behind a long-GOP decoder: lets the decoded frames of the wanted indices through, and ends its output after the
/// last of them.
class SliceDiscardingProcessor final : public PushPushProcessor, public VantrelObjectHelper {
public:
    // The callbacks capture `this`, so the object must stay where it is and outlive its input
    // sink's use.
    SliceDiscardingProcessor(const MediaSessionInternal& session, const EssenceTrackInfo_const_ptr& track,
                             std::set<std::uint64_t> keptIndices)
        : PushPushProcessor(session, {}), VantrelObjectHelper(L"SliceDiscardingProcessor"),
          m_keptIndices(std::move(keptIndices)),
          m_pushInput(L"SliceDiscardingProcessor::Input", track,
                      std::make_shared<DelegatingSliceSink>(
                          [this](DataIO::ElementUnit&& unit) { select(std::move(unit)); }, [this] { closeOutput(); }),
                      nullptr),
          m_pushOutput(L"SliceDiscardingProcessor::Output", track)
    {
    }

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override { return m_pushInput; }
    PushOutput& pushOutput() override { return m_pushOutput; }

private:
    void select(DataIO::ElementUnit&& unit)
    {
        // Counts dropped frames too, as the indices refer to the decoder's whole output. With {0,
        // 50} kept, frame 0 passes, 1 to 49 are dropped, and 50 passes and closes the output.
        // Later frames find the set empty and are dropped. Two equal offsets are one entry in the
        // set, so the output then ends after a single frame.
        const std::uint64_t index = m_receivedCount++;
        if (m_keptIndices.erase(index) == 0)
            return;
        const DataIO::ElementUnitSink_ptr sink = m_pushOutput.outputTrackSink(0);
        if (!sink)
            return;
        sink->write(std::move(unit));
        if (m_keptIndices.empty())
            sink->close();
    }

    void closeOutput()
    {
        // The input may end before the last wanted frame has come, or after `select` has closed
        // the sink; the check prevents a second close.
        if (const DataIO::ElementUnitSink_ptr sink = m_pushOutput.outputTrackSink(0); sink && !sink->closed())
            sink->close();
    }

    std::set<std::uint64_t> m_keptIndices;
    std::uint64_t m_receivedCount = 0;
    SingleTrackPushInput m_pushInput;
    SingleTrackPushOutput m_pushOutput;
};

} // namespace

void DelegatingSliceSink::close()
{
    if (m_closed)
        return;
    if (m_close)
        m_close();
    // Set after the callback, so `closed()` still returns false while it runs, and stays false if
    // it throws.
    m_closed = true;
}

PushOutput* HeadFrameExtractorProcessor::SimpleChainController::lastPushOutput() const
{
    if (m_processors.empty())
        return nullptr;
    return dynamic_cast<PushOutput*>(m_processors.back()->output());
}

void HeadFrameExtractorProcessor::SimpleChainController::push_back(const Processor_ptr& processor)
{
    // Must be fetched before the new processor is appended, or it would be the processor's own
    // output.
    PushOutput* const previous = lastPushOutput();
    KIV_ENFORCE(processor->preloadControl() == nullptr || processor->preloadControl()->preloadNeedsOutputTargets(),
                NotImplemented,
                L"HeadFrameExtractor doesn't support internal processor having preload without "
                L"targets.");

    DataIO::ElementUnitSink_ptr entry;
    // A pull-push processor reads its input itself, so an adapter stores what the previous step
    // pushes. `nextIteration` relies on finding this adapter as the input's source.
    if (auto* pullPush = dynamic_cast<PullPushProcessor*>(processor.get())) {
        PullInput& input = pullPush->pullInput();
        auto adapter = std::make_shared<DataIO::PushPullAdapter>(DataIO::idealPPASize(*input.trackInfo(0)), -1);
        input.registerInputTrackSource(0, adapter);
        entry = adapter;
    } else if (auto* pushPush = dynamic_cast<PushPushProcessor*>(processor.get())) {
        entry = pushPush->pushInput().getInputTrackSink(0);
    } else {
        KIV_THROW(NotImplemented, L"HeadFrameExtractor supports only pull-push and push-push internal processors.");
    }

    // The first processor has no predecessor; its entry becomes the sink that the chain's owner
    // writes to.
    if (previous)
        previous->registerOutputTrackSink(0, entry);
    else
        m_inputSink = entry;
    m_processors.push_back(processor);
}

void HeadFrameExtractorProcessor::SimpleChainController::prepareStep(const MediaSessionInternal& session,
                                                                     const Processor_ptr& processor,
                                                                     const PictureTrackInfo& source,
                                                                     const PictureTrackInfo& target,
                                                                     std::set<std::uint64_t> kept)
{
    // Call this after `push_back` of the same processor: the filter it may append has to stand
    // behind the decoder.
    if (auto* active = dynamic_cast<ActiveProcessor*>(processor.get())) {
        if (auto* control = dynamic_cast<IMultithreadedProcessorControl*>(&active->processorControl()))
            control->setWorkersCount(1);
    }
    // Only a step from compressed to uncompressed is a decoding one and needs the rest.
    if (!Handler::isCompressed(source) || Handler::isCompressed(target))
        return;

    auto* decoder = dynamic_cast<BaseDecoder*>(processor.get());
    KIV_ENFORCE(decoder != nullptr, NotImplemented,
                L"HeadFrameExtractor supports only decoding steps made by a BaseDecoder.");
    decoder->setMaxThreadsCount(1);
    // An intra-coded track is fed the wanted frames alone; a long-GOP one every frame, and the selection happens
    // behind its decoder.
    if (!Handler::isLongGOP(source)) {
        // The owner has already skipped the pre-charge units when it picked the frames, so the
        // decoder must not discard any more.
        decoder->setPreCharge(0);
        return;
    }
    push_back(std::make_shared<SliceDiscardingProcessor>(session, decoder->pushOutput().trackInfo(0), std::move(kept)));
}

bool HeadFrameExtractorProcessor::SimpleChainController::nextIteration()
{
    if (m_finished)
        return false;
    // Front to back, so that what one processor produces is already in the next one's adapter when
    // its turn comes. Push-push processors need no turn, since they work inside the write of their
    // predecessor.
    for (const Processor_ptr& processor : m_processors) {
        auto* pullPush = dynamic_cast<PullPushProcessor*>(processor.get());
        if (!pullPush)
            continue;
        const auto adapter =
            std::dynamic_pointer_cast<DataIO::PushPullAdapter>(pullPush->pullInput().inputTrackSource(0));
        while (true) {
            // An empty adapter stops the loop only while more input may come. Once it has ended,
            // the processor keeps running until it reports that it is done, which brings out
            // frames it has held back.
            if (adapter->isEmpty() && !adapter->hasEnded())
                break;
            // The iteration before may have delivered the last image and so called `finish`.
            if (m_finished)
                return false;
            if (!pullPush->processorControl().nextIteration())
                break;
        }
    }
    return true;
}

void HeadFrameExtractorProcessor::SimpleChainController::finish()
{
    // Often reached from within `nextIteration`, so the processors are only asked to abort here;
    // the owner destroys the chain after the calls have returned.
    m_finished = true;
    for (const Processor_ptr& processor : m_processors) {
        if (auto* active = dynamic_cast<ActiveProcessor*>(processor.get()))
            active->processorControl().attemptToAbort();
    }
}

} // namespace Vantrel::Processors
