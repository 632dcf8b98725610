#pragma once

#include "DataIO/ElementUnitSource.h"
#include "DataIO/Sound/SoundCadence.h"

#include <cstdint>

namespace Vantrel {
class SoundTrackInfo;
}

namespace Vantrel::DataIO {

/// Edit units of silent PCM, for ever. All units share their bytes.
class SilenceSoundElementUnitSource final : public ElementUnitSource {
public:
    /// Throws `NotImplemented` unless the track is PCM with samples of whole bytes.
    explicit SilenceSoundElementUnitSource(const SoundTrackInfo& soundTrackInfo);

    std::optional<ElementUnit> read() override;
    bool endOfStream() const override { return false; }

private:
    const std::uint64_t m_blockAlign;
    SoundCadence m_cadence;
    const Slice m_silence;
};

} // namespace Vantrel::DataIO
