/*
 * Connects a codec to one pulled input track and one pushed output, and gives its subclasses
 * checked access to both. Units come in through `readInputUnit` and leave through `outputSink`,
 * and either throws `InvalidState` while its side is not connected. Refreshes of the input track
 * reach the processor through a small listener that it owns.
 */
#include "Processors/CodecProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "DataIO/PushPullAdapter.h"
#include "DataIO/PushPullAdapterManipulator.h"
#include "Kiv/Assert.h"
#include "Processors/CodecPushOutput.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/TrackRefresh.h"

namespace Vantrel::Processors {

// Passes a refresh on to the processor and drops the track index, since there is only one input
// track.
class CodecProcessor::RefreshListener final : public PreChargeRefreshListener {
public:
    explicit RefreshListener(CodecProcessor& processor) : m_processor(processor) {}

    void notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr trackInfo) override
    {
        m_processor.notifyRefresh(std::move(trackInfo));
    }

private:
    CodecProcessor& m_processor;
};

CodecProcessor::CodecProcessor(const MediaSessionInternal& session, EssenceTrackInfo_const_ptr inputTrackInfo)
    : PullPushProcessor(session), m_refreshListener(std::make_unique<RefreshListener>(*this))
{
    // The input receives a bare pointer to the listener, which therefore has to exist by now.
    createPullInput(std::move(inputTrackInfo));
    createPushOutput();
}

// Defaulted here because destroying the `unique_ptr` needs the complete `RefreshListener`, which
// only this file defines.
CodecProcessor::~CodecProcessor() = default;

void CodecProcessor::setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode)
{
    m_mostThreads = static_cast<std::uint32_t>(DataIO::elementUnitLimitOf(mode));
}

void CodecProcessor::createPullInput(EssenceTrackInfo_const_ptr inputTrackInfo)
{
    m_pullInput =
        makeSingleTrackPullInput(L"CodecProcessor_pullInput", std::move(inputTrackInfo), m_refreshListener.get());
}

void CodecProcessor::createPushOutput()
{
    m_pushOutput = std::make_unique<CodecPushOutput>(L"CodecProcessor_pushOutput", *this);
}

std::optional<DataIO::ElementUnit> CodecProcessor::readInputUnit()
{
    const DataIO::ElementUnitSource_ptr source = pullInput().inputTrackSource(0);
    KIV_ENFORCE(source != nullptr, InvalidState, L"The input of '" << objectName() << L"' is not connected.");
    if (source->endOfStream())
        return std::nullopt;

    std::optional<DataIO::ElementUnit> unit = source->read();
    if (unit && !unit->empty())
        return unit;
    // A source may discover its end only while reading, so an empty result is accepted if the
    // source now reports the end. Otherwise it is an error, not a silent stop.
    KIV_ENFORCE(source->endOfStream(), NotEnoughData, L"Empty element unit is not expected before end of stream.");
    return std::nullopt;
}

DataIO::ElementUnitSink& CodecProcessor::outputSink()
{
    DataIO::ElementUnitSink* sink = pushOutput().outputTrackSink(0).get();
    KIV_ENFORCE(sink != nullptr, InvalidState, L"The output of '" << objectName() << L"' is not connected.");
    return *sink;
}

bool CodecProcessor::hasTakenAllThatTheCutKeeps(std::uint64_t unitsTaken)
{
    // With a cut after 100, 99 units give false and 100 give true; without a cut it is always
    // false. Units are compared with output frames, so the answer fits only codecs that give one
    // frame for each unit.
    const std::optional<std::uint64_t> cut = outputSink().cutAfter();
    if (!cut || unitsTaken < *cut)
        return false;
    // An adapter is told to end at what has already been read. Another kind of source is left as
    // it is, and the result is still true.
    if (const auto input = std::dynamic_pointer_cast<DataIO::PushPullAdapter>(pullInput().inputTrackSource(0)))
        input->endAfter(input->unitsRead());
    return true;
}

} // namespace Vantrel::Processors
