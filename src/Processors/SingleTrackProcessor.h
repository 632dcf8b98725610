#pragma once

#include "DataIO/ElementUnitSink.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"

namespace Vantrel::Processors {

/// A passive processor of one track in and one out. A subclass says what becomes of a unit; this has the input, the
/// output, the closing and the refresh, which may change nothing but the frame pre-charge.
///
/// The output starts with the description of the input, and follows it unless `notifyRefresh` is overridden.
class SingleTrackProcessor : public PushPushProcessor, public VantrelObjectHelper, protected PreChargeRefreshListener {
public:
    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;

    PushInput& pushInput() final { return m_input; }
    PushOutput& pushOutput() final { return m_output; }

protected:
    /// Literals, all.
    struct Texts {
        /// What follows the processor's name in those of its input and output.
        const wchar_t* inputSuffix;
        const wchar_t* outputSuffix;
        /// With this message, using an output that has no sink throws `InvalidState`.
        const wchar_t* unconnected = nullptr;
        const wchar_t* wrongInputIndex = nullptr;
        const wchar_t* wrongOutputIndex = nullptr;
    };

    SingleTrackProcessor(const MediaSessionInternal& session, const std::wstring& name,
                         const UpstreamControls& controls, const EssenceTrackInfo_const_ptr& track, const Texts& texts);

    /// The input's sink. By default the last two are those of the output's sink; without one nothing is closed.
    virtual void write(DataIO::ElementUnit&& unit) = 0;
    virtual void close();
    virtual bool closed() const;
    /// Whether the processor writes a unit for each that it takes, and nothing else: only then does its input tell
    /// the writer in front of it where a cut ends the output (`ElementUnitSink::cutAfter`).
    virtual bool givesAUnitForEach() const { return false; }

    /// Before and after the output takes a sink.
    virtual void validateOutputSink(const DataIO::ElementUnitSink_ptr& /*sink*/) const {}
    virtual void onOutputConnected() {}

    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;
    void describeOutput(EssenceTrackInfo_const_ptr track) { m_output.refresh(std::move(track)); }

    /// Null while there is none, unless the texts forbid that.
    DataIO::ElementUnitSink* outputSink() const;
    /// For a processor that must be connected: throws `InvalidState` without a sink. Null once the sink is closed:
    /// what is written then is dropped, as a closed queue drops it. An abort closes the queues while the thread in
    /// front may be about to write.
    DataIO::ElementUnitSink* openOutputSink() const;

private:
    class InputSink;

    class Output final : public SingleTrackPushOutput {
    public:
        Output(SingleTrackProcessor& processor, const EssenceTrackInfo_const_ptr& track, const Texts& texts);
        void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;

    private:
        SingleTrackProcessor& m_processor;
    };

    const wchar_t* const m_unconnectedMessage;
    Output m_output;
    SingleTrackPushInput m_input;
};

} // namespace Vantrel::Processors
