#pragma once

#include "Processors/Audio/SoundTransformFactory.h"
#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

namespace AudioEditRateConverterHelperClasses {
class AudioDataConverter;
}

/// Re-cuts PCM, MPEG-1 or AAC sound so that each unit is one edit unit at another edit rate. The sound itself does not
/// change. Closing writes what is still buffered; a refresh drops it and starts the cadence anew.
class AudioEditRateConverter final : public SingleTrackProcessor {
public:
    AudioEditRateConverter(const MediaSessionInternal& session, const wchar_t* name, const UpstreamControls& controls,
                           const SoundTrackInfo_const_ptr& source, const Rational32& targetEditRate);
    ~AudioEditRateConverter() override;

private:
    void write(DataIO::ElementUnit&& unit) override;
    void close() override;
    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track) override;
    void initializeOutputTrack(const SoundTrackInfo& source);

    const Rational32 m_targetEditRate;
    std::unique_ptr<AudioEditRateConverterHelperClasses::AudioDataConverter> m_converter;
};

/// Offers the source at the edit rate of the goal.
class AudioEditRateConverterFactory final : public SoundTransformFactory {
public:
    AudioEditRateConverterFactory() : SoundTransformFactory(L"AudioEditRateConverterFactory", L"AudioEditRateConverter")
    {
    }

    ISoundTransformFactory* clone() const override { return new AudioEditRateConverterFactory; }
    SoundCapabilities capabilities(const SoundTrackInfo& source, const SoundTrackInfo* goal) const override;

private:
    Processor_ptr create(const Request& request) const override;
};

} // namespace Vantrel::Processors
