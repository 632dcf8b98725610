#pragma once

#include "DataIO/Sources/MultiElementUnitSource.h"
#include "Model/Forward.h"

#include <cstdint>
#include <optional>

namespace Vantrel::DataIO {

/// Joins the sources of one sound track. Where one ends, its last unit loses samples, or gains some (silent ones for
/// PCM), so that the samples so far are those of the edit units so far and the sound cannot drift away from the
/// picture. Where the track's edit units are samples, a unit may carry a run of them.
/// Reading throws `InvalidValue` where that takes more than `MAX_NUMBER_SAMPLES`, and `OperationNotAllowed` for a join
/// in the middle of a Dolby E frame.
class MultiSoundElementUnitSource final : public MultiElementUnitSource {
public:
    static constexpr std::uint64_t MAX_NUMBER_SAMPLES = 20;

    /// Throws `OperationNotAllowed` for MPEG-1 audio.
    explicit MultiSoundElementUnitSource(SoundTrackInfo_const_ptr inputTrackInfo);

    /// The track ends after so many edit units: there its sound reaches the sample that those units reach into, as a
    /// target counts them, rather than the one that they round down to, where its last source gives that sample.
    void endsAfter(std::uint64_t units) { m_lastUnits = units; }

private:
    void updateElementUnitSourceCounters(std::uint64_t size) override;
    ElementUnit aboutToSwitch(ElementUnit&& elementUnit) override;

    void requireWholeDolbyEFrames() const;
    std::uint64_t expectedSamples(std::uint64_t actual) const;

    const SoundTrackInfo_const_ptr m_track;
    std::uint64_t m_totalBytes = 0;
    std::uint64_t m_units = 0; ///< The edit units of those that had bytes.
    std::optional<std::uint64_t> m_lastUnits;
};

} // namespace Vantrel::DataIO
