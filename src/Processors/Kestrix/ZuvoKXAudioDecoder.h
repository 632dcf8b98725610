#pragma once

#include "Processors/BaseDecoder.h"
#include "Processors/ISoundTransformFactory.h"

namespace Vantrel::Processors {

/// Decodes MPEG audio and AAC through a Kestrix transform driver, one buffer of PCM for each unit that completes a
/// frame. The mapping, and so the output track, is chosen when it is built; the driver is set up with the first unit.
class ZuvoKXAudioDecoder final : public BaseDecoder, public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` when Kestrix has no decoder from `input` to exactly `output`.
    ZuvoKXAudioDecoder(const MediaSessionInternal& session, const wchar_t* name, SoundTrackInfo_const_ptr input,
                       SoundTrackInfo_const_ptr output);
    ~ZuvoKXAudioDecoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override;
    void setNumWorkers(std::uint32_t count) override;
    std::uint32_t numWorkers() const override;

    /// Throws `OperationNotAllowed` for a new track with a frame pre-charge other than 0.
    void preValidateRefresh(std::size_t trackIndex, const EssenceTrackInfo_const_ptr& current,
                            const EssenceTrackInfo_const_ptr& candidate) const;

private:
    class Impl;

    void decode(DataIO::ElementUnit&& unit) override;
    void flush() override;

    const std::unique_ptr<Impl> m_impl;
};

/// Offers the PCM formats that Kestrix decodes a compressed sound track to.
class ZuvoKXAudioDecoderFactory final : public ChainProcessing::ISoundTransformFactory {
public:
    ISoundTransformFactory* clone() const override { return new ZuvoKXAudioDecoderFactory; }
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
};

} // namespace Vantrel::Processors
