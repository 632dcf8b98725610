/*
 * Passes units from one input track to one output track, leaving the handling of each unit to the
 * subclass's `write`. The writer in front gets an `InputSink` from the input, which forwards into
 * the processor, and the processor looks up the output's sink anew on each use. So the chain may
 * be connected after construction, and a sink registered later takes effect at the next call. A
 * refresh travels the same way, from the input through `notifyRefresh` to the output's
 * description.
 */
#include "Processors/SingleTrackProcessor.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

class SingleTrackProcessor::InputSink final : public DataIO::ElementUnitSink {
public:
    explicit InputSink(SingleTrackProcessor& processor) : m_processor(processor) {}

    void write(DataIO::ElementUnit&& unit) override { m_processor.write(std::move(unit)); }
    void close() override { m_processor.close(); }
    bool closed() const override { return m_processor.closed(); }

    std::optional<std::uint64_t> cutAfter() const override
    {
        // A cut is counted in output units, so it holds for the input only at one unit out for
        // each taken: a cut after 10 would mislead the writer if two units went into one.
        if (!m_processor.givesAUnitForEach())
            return std::nullopt;
        // Asks the output directly, not through `outputSink`, so that an unconnected processor
        // answers with no cut and does not throw.
        const DataIO::ElementUnitSink_ptr sink = m_processor.m_output.outputTrackSink(0);
        return sink ? sink->cutAfter() : std::nullopt;
    }

private:
    SingleTrackProcessor& m_processor;
};

SingleTrackProcessor::Output::Output(SingleTrackProcessor& processor, const EssenceTrackInfo_const_ptr& track,
                                     const Texts& texts)
    : SingleTrackPushOutput(std::wstring(processor.objectName()) + texts.outputSuffix, track, texts.wrongOutputIndex),
      m_processor(processor)
{
}

void SingleTrackProcessor::Output::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    enforceFirstTrack(trackIndex);
    // Runs before the sink is stored, so one refused by an exception never becomes the output's.
    // The null check comes only with the base call below, so an override may be given null.
    m_processor.validateOutputSink(sink);
    SingleTrackPushOutput::registerOutputTrackSink(trackIndex, std::move(sink));
    m_processor.onOutputConnected();
}

SingleTrackProcessor::SingleTrackProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                           const UpstreamControls& controls, const EssenceTrackInfo_const_ptr& track,
                                           const Texts& texts)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name), m_unconnectedMessage(texts.unconnected),
      m_output(*this, track, texts),
      m_input(name + texts.inputSuffix, track, std::make_shared<InputSink>(*this), this, texts.wrongInputIndex)
{
}

void SingleTrackProcessor::close()
{
    if (DataIO::ElementUnitSink* sink = outputSink())
        sink->close();
}

bool SingleTrackProcessor::closed() const
{
    const DataIO::ElementUnitSink* sink = outputSink();
    // A missing sink counts as open, unless the unconnected message makes `outputSink` throw.
    return sink && sink->closed();
}

void SingleTrackProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    describeOutput(std::move(track));
}

DataIO::ElementUnitSink* SingleTrackProcessor::outputSink() const
{
    // The pointer is borrowed: the output keeps the ownership, and registering another sink may
    // end its life.
    DataIO::ElementUnitSink* sink = unconst(this).m_output.outputTrackSink(0).get();
    if (m_unconnectedMessage)
        KIV_ENFORCE(sink != nullptr, InvalidState, m_unconnectedMessage);
    return sink;
}

DataIO::ElementUnitSink* SingleTrackProcessor::openOutputSink() const
{
    DataIO::ElementUnitSink* sink = outputSink();
    // Takes effect where the texts give no unconnected message, as `outputSink` then returns null.
    KIV_ENFORCE(sink != nullptr, InvalidState, L"Can't write slice without a sink");
    return sink->closed() ? nullptr : sink;
}

} // namespace Vantrel::Processors
