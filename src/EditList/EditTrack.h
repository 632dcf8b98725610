#pragma once

#include "EditList/EditClip.h"
#include "EditList/Forward.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "platform/MXF/Types/Rational.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::EditList {

/// One track of an edit list: clips that play one after another, each starting where the one before it ends.
/// Clips are shared pointers, so a clip may also belong to another list; `clone` makes independent copies.
class EditTrack final : public Kiv::ISerializable {
public:
    static constexpr std::uint32_t UNSET_TRACK_ID = UINT32_MAX;

    EditTrack() = default;

    std::uint32_t trackID() const { return m_trackID; }
    void setTrackID(std::uint32_t trackID) { m_trackID = trackID; }
    /// 0/1 while unset.
    const MXF::SDK::Templates::Rational<int>& editRate() const { return m_editRate; }
    void setEditRate(const MXF::SDK::Templates::Rational<int>& rate) { m_editRate = rate; }

    std::size_t clipsCount() const { return m_clips.size(); }
    EditClip_const_ptr clip(std::size_t index) const { return m_clips[index]; }
    const EditClip_ptr& clip(std::size_t index) { return m_clips[index]; }
    void insertClip(std::size_t position, EditClip_ptr clip);
    void appendClip(EditClip_ptr clip) { m_clips.push_back(std::move(clip)); }
    void eraseClip(std::size_t index);
    void clearClips() { m_clips.clear(); }

    /// The sum of the clips' lengths, in seconds.
    MXF::SDK::Templates::Rational<long long> length() const;

    /// Fills a fresh track from its element; its clips take their sources' tracks from what the document's clips may
    /// still hold (see `EditClip::load`).
    void load(const xercesc::DOMElement& element, EditClip::LoadedSourceTracks& tracks);
    void store(Kiv::ISerializer& serializer) const override;
    EditTrack_ptr clone() const;

    /// Merges neighbours that play on without a break and drops clips of no length after the first, so that each
    /// boundary that stays is a change of material. Changes the clips in place.
    void normalize();
    /// Keeps what plays from `start` for `duration` seconds (everything after `start` for a negative duration),
    /// shortening the clips at both ends in place.
    void trim(const MXF::SDK::Templates::Rational<long long>& start,
              const MXF::SDK::Templates::Rational<long long>& duration);

private:
    std::uint32_t m_trackID = UNSET_TRACK_ID;
    MXF::SDK::Templates::Rational<int> m_editRate{0, 1};
    std::vector<EditClip_ptr> m_clips;
};

/// "the edit track with ID '...'", for messages; a track without an ID, as those of an IMF composition, is named by its
/// index in its edit list instead.
std::wstring editTrackName(const EditTrack& track, std::size_t index);

} // namespace Vantrel::EditList
