#pragma once

#include "Processors/Audio/EditRate/AudioDataConverter.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"

namespace Vantrel::Processors::AudioEditRateConverterHelperClasses {

/// Regroups whole coded frames by an exact clock. A unit to which no frame falls is written empty, so that the units
/// keep pace with the time. The subclasses differ in the unit that gets a frame which straddles two.
class CompressedAudioRateConverter : public AudioDataConverter {
protected:
    /// The track is that of the output.
    explicit CompressedAudioRateConverter(const SoundTrackInfo& track);

    /// Whether a frame that runs past the end of the unit being filled opens the next one.
    virtual bool defersFrame(bool startsInsideUnit) const = 0;

private:
    std::optional<DataIO::ElementUnit> readNextData() final;
    bool acceptsShortStream() const final { return true; }

    /// False if the sound ran out before the end of the unit and more will come.
    bool collectFrames();
    Rational64 endOfUnit(long long number) const;

    const Rational64 m_editRate;
    const MXF::SDK::GenericContainer::EssenceAnalyzer_ptr m_analyzer;
    Rational64 m_clock; ///< The duration of all the frames taken so far.
    long long m_unitCount = 0;
    DataIO::Chain m_pending;  ///< The frames of the unit being filled.
    DataIO::Chain m_deferred; ///< The frame that opens the unit after it.
};

/// For MPEG-1 Layer II: a frame belongs to the unit in which it starts.
class MPEG1LayyerIIAudioRateConverter final : public CompressedAudioRateConverter {
public:
    explicit MPEG1LayyerIIAudioRateConverter(const SoundTrackInfo& track);

private:
    bool defersFrame(bool) const override { return false; }
};

/// For MPEG-1 Layer III and AAC: a frame that starts inside a unit and runs past its end opens the next.
class UnboundedCompressedAudioRateConverter final : public CompressedAudioRateConverter {
public:
    explicit UnboundedCompressedAudioRateConverter(const SoundTrackInfo& track);

private:
    bool defersFrame(bool startsInsideUnit) const override { return startsInsideUnit; }
};

} // namespace Vantrel::Processors::AudioEditRateConverterHelperClasses
