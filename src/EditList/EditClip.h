#pragma once

#include "EditList/Forward.h"
#include "EditList/IEditSource.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "Model/Forward.h"
#include "platform/MXF/Types/Rational.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vantrel::EditList {

/// One clip of an edit track: a stretch of one track of a source, or a filler when it has no source.
///
/// Like the rest of the edit-list model it has no locks: any number of threads may read it while nobody changes it.
class EditClip final : public Kiv::ISerializable {
public:
    static constexpr std::uint64_t UNSET_SOURCE_TRACK_INDEX = UINT64_MAX;
    /// The largest track index that a document may give a clip with a source; more tracks no source has.
    static constexpr std::uint64_t MAX_LOADED_SOURCE_TRACK_INDEX = 65535;
    /// A source from a document holds its one track at the clip's index, its list padded up to it: a megabyte for a
    /// clip at the largest index. So the lists of all clips of one document hold at most as many tracks as one at that
    /// index, and this many a clip.
    static constexpr std::uint64_t LOADED_SOURCE_TRACKS_PER_CLIP = 256;

    /// The tracks that the sources of the clips of one document may still hold, as they are loaded in turn.
    struct LoadedSourceTracks {
        std::uint64_t left = MAX_LOADED_SOURCE_TRACK_INDEX + 1;
    };

    EditClip() = default;

    const IEditSource_ptr& source() const { return m_source; }
    void setSource(IEditSource_ptr source) { m_source = std::move(source); }
    bool isFiller() const { return !m_source; }

    /// What the source's `extract` gives; null for a filler.
    AssetInfo_const_ptr sourceAsset() const;
    /// The source's track at the source track index; null for a filler and where the index names no track.
    EssenceTrackInfo_const_ptr sourceEssenceTrack() const;

    std::uint64_t sourceTrackIndex() const { return m_sourceTrackIndex; }
    void setSourceTrackIndex(std::uint64_t index) { m_sourceTrackIndex = index; }

    /// The channels of the source track that the clip plays, counted from 1; none for the whole track.
    std::size_t monoChannelIDCount() const { return m_monoChannelIDs.size(); }
    std::uint32_t monoChannelID(std::size_t index) const { return m_monoChannelIDs[index]; }
    const std::vector<std::uint32_t>& monoChannelIDs() const { return m_monoChannelIDs; }
    void insertMonoChannelID(std::size_t position, std::uint32_t channel);
    void eraseMonoChannelID(std::size_t position);

    /// Seconds into the source.
    const MXF::SDK::Templates::Rational<long long>& sourceStartTime() const { return m_sourceStartTime; }
    void setSourceStartTime(const MXF::SDK::Templates::Rational<long long>& time) { m_sourceStartTime = time; }
    /// Seconds.
    const MXF::SDK::Templates::Rational<long long>& length() const { return m_length; }
    void setLength(const MXF::SDK::Templates::Rational<long long>& length) { m_length = length; }

    /// Fills a fresh clip from its element. A clip with a source gets an `XMLLoadedEditSource` of its own, whose
    /// tracks are taken from what the document's clips may still hold.
    void load(const xercesc::DOMElement& element, LoadedSourceTracks& tracks);
    void store(Kiv::ISerializer& serializer) const override;

    /// A copy whose source, if any, is an `XMLLoadedEditSource` with the same identity and a copy of the referenced
    /// track: it describes the media but can no longer reach it.
    EditClip_ptr clone() const;

private:
    IEditSource_ptr m_source;
    std::uint64_t m_sourceTrackIndex = UNSET_SOURCE_TRACK_INDEX;
    MXF::SDK::Templates::Rational<long long> m_sourceStartTime{0, 1};
    MXF::SDK::Templates::Rational<long long> m_length{0, 1};
    std::vector<std::uint32_t> m_monoChannelIDs;
};

} // namespace Vantrel::EditList
