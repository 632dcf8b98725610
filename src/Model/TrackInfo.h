#pragma once

#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/ISerializable.h"
#include "Kiv/XML/XMLForward.h"
#include "Model/Forward.h"
#include "platform/MXF/Types/Rational.h"

#include <cstdint>
#include <string>

namespace Vantrel {

/// The root of the track descriptions, which readers produce, processors hand on and writers are configured from.
///
/// A description is a plain value without locks. One thread builds and fixes it; after that it travels behind a
/// pointer to const, and whoever needs a variant changes a `clone`. Copies are deep.
class TrackInfo : public Kiv::ISerializable {
public:
    enum TrackType : std::int32_t {
        ASSETINFO_TRACKTYPE_PICTURE = 0,
        ASSETINFO_TRACKTYPE_SOUND = 1,
        ASSETINFO_TRACKTYPE_COMPOUND = 2,
        ASSETINFO_TRACKTYPE_DATA = 3,
        ASSETINFO_TRACKTYPE_TIMECODE = 4,
        ASSETINFO_TRACKTYPE_UNKNOWN = 5,
    };

    static constexpr std::uint32_t UNSET_TRACK_ID = UINT32_MAX;

    /// Writes the children of the track's element, which the caller opens and closes.
    void store(Kiv::ISerializer& serializer) const override;
    /// Fills a freshly constructed track from its element. After a failure the track is only good for discarding.
    virtual void load(const xercesc::DOMElement& element);

    /// Compares the fields that this track's dynamic type holds significant.
    bool operator==(const TrackInfo& other) const { return equals(other); }
    /// One line for each field that differs; empty for equal tracks.
    std::wstring dumpDifferences(const TrackInfo& other) const;

    TrackInfo_ptr clone() const { return TrackInfo_ptr(doClone()); }

    TrackType m_trackType = ASSETINFO_TRACKTYPE_UNKNOWN;
    MXF::SDK::Templates::Rational<int> m_editRate{0, 1};
    std::uint32_t m_trackID = UNSET_TRACK_ID; ///< Identifies the track within its asset.

protected:
    TrackInfo() = default;
    TrackInfo(const TrackInfo&) = default;
    TrackInfo& operator=(const TrackInfo&) = default;

    /// A copy of the complete object, owned by the caller.
    virtual TrackInfo* doClone() const = 0;
    // Not a virtual operator==: C++20 would also try each override with its operands swapped.
    virtual bool equals(const TrackInfo& other) const;
};

} // namespace Vantrel

template <>
const Kiv::Basic::EnumTable<Vantrel::TrackInfo::TrackType>
    Kiv::Basic::EnumToStringMap<Vantrel::TrackInfo::TrackType>::s_instance;
