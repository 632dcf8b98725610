#pragma once

#include "Processors/ISoundTransformFactory.h"
#include "Processors/PullPushProcessor.h"

#include <memory>

namespace Vantrel::Processors {

/// Decodes MPEG-1 Layer II of one or two channels through Pellion into a mono 16-bit PCM track for each channel. Its
/// preload learns the frame sizes and makes the output tracks before anything downstream is connected.
class ZuvoQPAudioDecoder final : public PullPushProcessor,
                                 public PreloadControl,
                                 public ProcessorControl,
                                 public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` for a pair that Pellion does not decode.
    ZuvoQPAudioDecoder(const MediaSessionInternal& session, const wchar_t* name, SoundTrackInfo_const_ptr source,
                       SoundTrackInfo_const_ptr target);
    ~ZuvoQPAudioDecoder() override;

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;

    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override;
    /// Throws `InvalidState` before the preload.
    PushOutput& pushOutput() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

class ZuvoQPAudioDecoderFactory final : public ChainProcessing::ISoundTransformFactory {
public:
    ZuvoQPAudioDecoderFactory* clone() const override { return new ZuvoQPAudioDecoderFactory; }

    /// Mono 16-bit PCM, wrapped as in ST 382 for AES-3 and then for Wave.
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo*) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
};

} // namespace Vantrel::Processors
