#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantrel::Processors::Op1a {

/// Counts what is read of a stretch of an asset against what its metadata promises, and notices elements that a file
/// lacks although its packets lead on to its footer. One whose key is damaged, for instance, is passed over by the
/// reader like any other that it does not know.
/// "edit unit 5", "edit units 5 to 7".
std::wstring editUnits(std::int64_t first, std::int64_t last);

class LossDetector {
public:
    /// For a stretch of the asset, whose tracks know their frame pre-charge. A negative duration is unknown. A stretch
    /// that runs to the end of the essence needs no roll-out after its last edit unit.
    void start(const AssetInfo& assetInfo, const Rational64& duration, bool runsToTheEnd);

    /// An element of `units` edit units; one of roll-out is needed to show the edit units before it. False where a
    /// track that has an element in every edit unit skipped one that no damage accounts for: its key was damaged,
    /// say. The element would then take the place of the one that is missing, and all after it too.
    bool count(std::uint32_t trackID, std::int64_t containerEditUnit, std::int64_t units = 1, bool isRollOut = false);
    /// Edit units from `first` up to `resume` that damage made the reader pass over. False where a track had read its
    /// element of `first` already: those that had not would go on an edit unit behind it, so the reading ends there.
    bool noteDamage(std::int64_t first, std::int64_t resume);
    /// The reading has come to the footer, after which the file holds no essence: whatever the header promised, or
    /// left unsaid as a header that its writer has not closed yet does, the file ends there. `indexed`, in seconds
    /// from the start of the stretch, is how far the index reaches: where the metadata promises no duration, the
    /// index that the footer holds tells what the file was to hold.
    /// `promisedBy` says what tells so, after "... edit units (2 s) ".
    void reachedFooter(const Rational64& indexed, std::wstring promisedBy = L"that the index promises");

    /// When the stretch has been read: what was missing, if anything.
    std::optional<std::wstring> loss() const;

    /// Whether every track has had all that the metadata promises, so that whatever stops the reading after that
    /// costs no essence. Where the metadata promises no duration, as for a file that is still being written, whether
    /// the reading has come to the footer without a loss.
    bool isWhole() const;

    /// What has been read of the leading track, against what was promised: "track 2 has 11 of the 50 edit units
    /// (2 s) that the metadata promises".
    std::wstring readSoFar() const;

private:
    /// Of the leading track, from the start of the stretch.
    void promise(const Rational64& duration);

    /// Where pictures or uncompressed sound are frame-wrapped, their elements follow each other edit unit by edit
    /// unit.
    struct PacedTrack {
        std::optional<std::int64_t> lastEditUnit;
        bool isFrameWrapped = false;
    };

    /// The first picture track, or else the first track.
    std::optional<std::uint32_t> m_leadingTrackID;
    std::optional<std::int64_t> m_expected; ///< Edit units of the leading track; unknown for a negative duration.
    Rational64 m_duration;
    Rational32 m_leadingRate;
    Rational64 m_leadingPreCharge;
    std::wstring m_promisedBy = L"that the metadata promises";
    std::int64_t m_read = 0;
    bool m_runsToTheEnd = false;
    bool m_lastIsRollOut = false;
    bool m_reachedFooter = false;
    std::map<std::uint32_t, std::int64_t> m_unitsRead; ///< Of every track, by track ID.
    std::map<std::uint32_t, PacedTrack> m_pacedTracks;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_damagedUnits; ///< From the first up to where reading went on.
    std::optional<std::wstring> m_firstGap;
    std::wstring m_damage; ///< Each stretch passed over, as the loss names it.
};

} // namespace Vantrel::Processors::Op1a
