#pragma once

#include "Core/Rates.h"
#include "Processors/BaseEncoder.h"
#include "Processors/ISoundTransformFactory.h"

#include <string>

namespace Vantrel::Processors {

/// Encodes PCM to MPEG audio or AAC through a Kestrix transform driver, one unit for each coded frame. The first AAC
/// frame carries the priming of the encoder as a negative position offset.
class ZuvoKXAudioEncoder final : public BaseEncoder, public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` when Kestrix has no encoder from exactly `input` to `target`.
    ZuvoKXAudioEncoder(const MediaSessionInternal& session, const wchar_t* name, SoundTrackInfo_const_ptr input,
                       SoundTrackInfo_const_ptr target, const std::wstring& label);
    ~ZuvoKXAudioEncoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override;
    void setNumWorkers(std::uint32_t count) override;
    std::uint32_t numWorkers() const override;

private:
    class Impl;

    /// Throws `NotImplemented` for a unit with a position offset.
    void encode(DataIO::ElementUnit&& unit) override;
    bool flush() override;
    bool givesAFrameForEachUnit() const override { return false; }

    const std::unique_ptr<Impl> m_impl;
};

/// Offers itself only for a PCM source that the encoder takes as it is, and only for the target it is asked for.
class ZuvoKXAudioEncoderFactory final : public ChainProcessing::ISoundEncodeTransformFactory {
public:
    ISoundTransformFactory* clone() const override;
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
    void setTargetLabel(const wchar_t* label) override { m_targetLabel = label ? label : L""; }

private:
    std::wstring m_targetLabel;
};

/// Minus the duration of `samples` at `samplingRate`, in lowest terms with a positive denominator.
Rational64 primingOffset(std::uint64_t samples, const MXF::SDK::Templates::Rational<int>& samplingRate);

} // namespace Vantrel::Processors
