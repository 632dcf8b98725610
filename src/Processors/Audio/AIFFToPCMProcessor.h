/*
 * Declares the converter from AIFF to PCM samples and the factory that offers and creates it.
 */
#pragma once

#include "Processors/Audio/SampleFormatConverter.h"
#include "Processors/Audio/SoundTransformFactory.h"

namespace Vantrel::Processors {

/// Turns big-endian integer samples into little-endian ones.
class AIFFToPCMProcessor final : public SampleFormatConverter {
public:
    AIFFToPCMProcessor(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                       const SoundTrackInfo_const_ptr& sourceTrackInfo);

private:
    // Static because it runs while the base class is being initialised, when no member of this
    // object may be used yet.
    static const SoundTrackInfo_const_ptr& validated(const SoundTrackInfo_const_ptr& source);
    // The width stays the same, so the target needs as many bytes as the source.
    void convertSamples(const std::uint8_t* source, std::uint8_t* target, std::size_t count) const override;
};

/// Offers PCM of the same width for AIFF samples.
class AIFFToPCMFactory final : public SoundTransformFactory {
public:
    AIFFToPCMFactory() : SoundTransformFactory(L"AIFFToPCMFactory", L"AIFFToPCMProcessor") {}

    // Returns a new heap object that this factory does not keep; a factory has no state of its own
    // to copy.
    ISoundTransformFactory* clone() const override { return new AIFFToPCMFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
