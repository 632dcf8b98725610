#pragma once

#include "Processors/Audio/SoundTransformFactory.h"
#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Changes the word length of integer PCM by whole bytes, without dither, and with it the AES3 channel status.
class PCMQuantizationChangeProcessor final : public SingleTrackProcessor {
public:
    PCMQuantizationChangeProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                   const UpstreamControls& controls, const SoundTrackInfo_const_ptr& sourceTrackInfo,
                                   std::uint32_t targetQuantizationBits);

private:
    void write(DataIO::ElementUnit&& unit) override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;

    const std::uint32_t m_targetBits;
    const std::uint32_t m_sourceBytesPerSample;
    const std::uint32_t m_targetBytesPerSample;
    const std::uint32_t m_channelsCount;
};

/// Offers the other ones of 8, 16 and 24 bits for integer PCM.
class PCMQuantizationChangeFactory final : public SoundTransformFactory {
public:
    PCMQuantizationChangeFactory()
        : SoundTransformFactory(L"PCMQuantizationChangeFactory", L"PCMQuantizationChangeProcessor")
    {
    }

    ISoundTransformFactory* clone() const override { return new PCMQuantizationChangeFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
