/*
 * Declares the integer-to-float converter and the factory that offers it; the path of a unit
 * through the converter lies in its base class.
 */
#pragma once

#include "Processors/Audio/SampleFormatConverter.h"
#include "Processors/Audio/SoundTransformFactory.h"

namespace Vantrel::Processors {

/// Turns integer samples of up to 32 bits into 32-bit floats of either byte order.
class PCMToPCMFloatProcessor final : public SampleFormatConverter {
public:
    PCMToPCMFloatProcessor(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                           const SoundTrackInfo_const_ptr& sourceTrackInfo,
                           SoundTrackInfo::SoundEssenceEncoding targetTrackSoundEssenceEncoding);

private:
    // Static, because it runs while the base class is not yet constructed.
    static const SoundTrackInfo_const_ptr& validated(const SoundTrackInfo_const_ptr& source);
    // The count is in samples, not frames or bytes, so the target needs room for four bytes times
    // the count.
    void convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const override;
};

/// Offers little-endian and big-endian floats for integer PCM.
class PCMToPCMFloatFactory final : public SoundTransformFactory {
public:
    PCMToPCMFloatFactory() : SoundTransformFactory(L"PCMToPCMFloatFactory", L"PCMToPCMFloatProcessor") {}

    // Returns a new object that the caller has to take over.
    ISoundTransformFactory* clone() const override { return new PCMToPCMFloatFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
