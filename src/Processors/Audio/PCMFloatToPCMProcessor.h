#pragma once

#include "Processors/Audio/SampleFormatConverter.h"
#include "Processors/Audio/SoundTransformFactory.h"

namespace Vantrel::Processors {

/// Turns 32-bit float samples of either byte order into integers, clipping at full scale.
class PCMFloatToPCMProcessor final : public SampleFormatConverter {
public:
    PCMFloatToPCMProcessor(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                           const SoundTrackInfo_const_ptr& sourceTrackInfo, std::uint32_t targetQuantizationBits);

private:
    static const SoundTrackInfo_const_ptr& validated(const SoundTrackInfo_const_ptr& source, std::uint32_t targetBits);
    void convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const override;
};

/// Offers PCM of 8, 16 and 24 bits for float samples.
class PCMFloatToPCMFactory final : public SoundTransformFactory {
public:
    PCMFloatToPCMFactory() : SoundTransformFactory(L"PCMFloatToPCMFactory", L"PCMFloatToPCMProcessor") {}

    ISoundTransformFactory* clone() const override { return new PCMFloatToPCMFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
