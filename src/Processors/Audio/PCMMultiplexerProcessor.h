#pragma once

#include "DataIO/ElementUnit.h"
#include "Processors/MultiTrackPullInput.h"
#include "Processors/PullPushProcessor.h"
#include "Processors/SingleTrackPushOutput.h"

#include <atomic>
#include <optional>
#include <set>
#include <vector>

namespace Vantrel::Processors {

/// Interleaves PCM tracks into one, a unit of each per iteration. Nothing is padded or trimmed: inputs that differ in
/// the samples of a unit, or in where they end, are an error.
///
/// A refresh must reach all the inputs before the next iteration, and leave them with the same pre-charge.
class PCMMultiplexerProcessor final : public PullPushProcessor,
                                      public ProcessorControl,
                                      public VantrelObjectHelper,
                                      private PreChargeRefreshListener {
public:
    /// The order of the inputs is that of the channels.
    PCMMultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                            const std::vector<SoundTrackInfo_const_ptr>& inputs);

    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override { return m_input; }
    PushOutput& pushOutput() override { return m_output; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override { return m_processedEditUnitsCount; }

private:
    EssenceTrackInfo_const_ptr preValidateRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr oldTrackInfo,
                                                  EssenceTrackInfo_const_ptr newTrackInfo) override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    /// Nothing at the end of the input and after an abort.
    std::optional<DataIO::Slice> interleaveNextUnits();
    std::optional<DataIO::Slice> readSamples(std::size_t track);
    void enforceAllInputsEnded();
    DataIO::ElementUnitSource_ptr sourceOf(std::size_t track);
    std::wstring bytesReadPerTrack() const;

    const SoundTrackInfo_ptr m_targetTrackInfo;
    MultiTrackPullInput m_input;
    SingleTrackPushOutput m_output;
    std::vector<std::uint32_t> m_inputBlockAligns;
    std::vector<std::uint64_t> m_bytesRead;
    std::set<std::size_t> m_refreshedTracks;
    std::atomic<bool> m_abortRequested = false;
    std::atomic<std::uint64_t> m_processedEditUnitsCount = 0;
};

} // namespace Vantrel::Processors
