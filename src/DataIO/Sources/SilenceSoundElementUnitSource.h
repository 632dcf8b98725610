#pragma once

#include "DataIO/ElementUnitSource.h"
#include "DataIO/Sound/SoundCadence.h"

#include <cstdint>
#include <optional>

namespace Vantrel {
class SoundTrackInfo;
}

namespace Vantrel::DataIO {

/// Edit units of silent PCM, for ever or up to a count of samples, of which the last unit holds what is left. All units
/// share their bytes.
class SilenceSoundElementUnitSource final : public ElementUnitSource {
public:
    /// Throws `NotImplemented` unless the track is PCM with samples of whole bytes.
    explicit SilenceSoundElementUnitSource(const SoundTrackInfo& soundTrackInfo);
    /// `samples` of silence in all: as many as a writer's own sequence gives some edit units, where whole units of
    /// this one's would hold a sample more or less.
    SilenceSoundElementUnitSource(const SoundTrackInfo& soundTrackInfo, std::uint64_t samples);

    std::optional<ElementUnit> read() override;
    bool endOfStream() const override { return m_remaining == 0; }

private:
    const std::uint64_t m_blockAlign;
    SoundCadence m_cadence;
    const Slice m_silence;
    /// Of the samples to give, if they are counted.
    std::optional<std::uint64_t> m_remaining;
};

} // namespace Vantrel::DataIO
