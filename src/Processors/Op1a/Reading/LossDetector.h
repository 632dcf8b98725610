#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Vantrel::Processors::Op1a {

/// Notices elements that a file lacks although its packets lead on to its footer. One whose key is damaged, for
/// instance, is passed over by the reader like any other that it does not know.
class LossDetector {
public:
    /// For a stretch of the asset, whose tracks know their frame pre-charge. A negative duration is unknown.
    void start(const AssetInfo& assetInfo, const Rational64& duration);

    void count(std::uint32_t trackID, std::int64_t containerEditUnit);

    /// When the stretch has been read: what was missing, if anything.
    std::optional<std::wstring> loss() const;

private:
    /// Where sound is frame-wrapped, its elements follow each other edit unit by edit unit.
    struct SoundTrack {
        std::optional<std::int64_t> lastEditUnit;
        bool isFrameWrapped = false;
    };

    std::optional<std::uint32_t> m_pictureTrackID;
    std::int64_t m_picturesExpected = 0;
    std::int64_t m_picturesRead = 0;
    std::map<std::uint32_t, SoundTrack> m_soundTracks;
    std::optional<std::wstring> m_firstGap;
};

} // namespace Vantrel::Processors::Op1a
