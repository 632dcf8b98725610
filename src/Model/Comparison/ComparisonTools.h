#pragma once

#include "Model/BoundsBox.h"
#include "Model/Forward.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace Vantrel {

struct AES3Data;
class IPAMInfo;
class MCAAudioChannel;
class MCALabelInfo;
class MCASoundfieldGroup;
struct MPEGAudioData;
struct WaveData;

namespace EditList {
class EditClip;
class EditListInfo;
class EditTrack;
class IEditSource;
} // namespace EditList

namespace Utilities {

/// Field-by-field comparison of the descriptions of media; true means equal. Without a stream a comparison stops at
/// the first difference, with one it writes a line for each. The static type of the left operand chooses the fields.
class ComparisonTools {
public:
    ComparisonTools() = delete;

    static bool compare(const TrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const EssenceTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const PictureTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const SoundTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const CompoundTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const DataTrackInfo& lhs, const TrackInfo& rhs, std::wostream* out = nullptr);

    /// Unlike the equality operators, this includes the physical track number and the timecode.
    static bool compare(const PhysicalSourceTrackInfo& lhs, const PhysicalSourceTrackInfo& rhs,
                        std::wostream* out = nullptr);

    /// Chooses the fields by the dynamic type of `lhs`. Either track may be null; `index` then names its place.
    static bool compare(const TrackInfo* lhs, const TrackInfo* rhs, std::wostream* out = nullptr,
                        const std::uint64_t* index = nullptr);

    static bool compare(const std::optional<BoundsBox>& lhs, const std::optional<BoundsBox>& rhs, std::wostream* out,
                        const std::wstring& boxName);
    static bool compare(const WaveData& lhs, const WaveData& rhs, std::wostream* out = nullptr);
    static bool compare(const MPEGAudioData& lhs, const MPEGAudioData& rhs, std::wostream* out = nullptr);
    static bool compare(const AES3Data& lhs, const AES3Data& rhs, std::wostream* out = nullptr);

    static bool compare(const AssetInfo& lhs, const AssetInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const SourceInfo& lhs, const SourceInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const IPAMInfo& lhs, const IPAMInfo& rhs, std::wostream* out = nullptr);

    /// Pairs the labels in the order of their keys, which are not compared themselves.
    static bool compare(const MultiChannelAudioInfo& lhs, const MultiChannelAudioInfo& rhs,
                        std::wostream* out = nullptr);
    static bool compare(const MCALabelInfo& lhs, const MCALabelInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const MCAAudioChannel& lhs, const MCALabelInfo& rhs, std::wostream* out = nullptr);
    static bool compare(const MCASoundfieldGroup& lhs, const MCALabelInfo& rhs, std::wostream* out = nullptr);

    // Defined beside the edit-list model. A clip's source track is extracted from its source on each call.
    static bool compare(const EditList::IEditSource& lhs, const EditList::IEditSource& rhs,
                        std::wostream* out = nullptr);
    /// `index` names the clip's place in its track when its source track is missing on one side.
    static bool compare(const EditList::EditClip& lhs, const EditList::EditClip& rhs, std::wostream* out = nullptr,
                        const std::uint64_t* index = nullptr);
    static bool compare(const EditList::EditTrack& lhs, const EditList::EditTrack& rhs, std::wostream* out = nullptr);
    static bool compare(const EditList::EditListInfo& lhs, const EditList::EditListInfo& rhs,
                        std::wostream* out = nullptr);
};

} // namespace Utilities
} // namespace Vantrel
