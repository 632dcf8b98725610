#pragma once

#include "Model/EssenceTrackInfo.h"

namespace Vantrel {

/// A track whose essence carries picture and sound together, as DV does. Each part is a complete description of its
/// own and may be null; a copy owns copies of both.
class CompoundTrackInfo final : public EssenceTrackInfo {
public:
    CompoundTrackInfo();
    CompoundTrackInfo(const CompoundTrackInfo& other);
    CompoundTrackInfo& operator=(const CompoundTrackInfo&) = delete;

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    CompoundTrackInfo_ptr clone() const;

    PictureTrackInfo_ptr m_pictureInfo;
    SoundTrackInfo_ptr m_soundInfo;

private:
    CompoundTrackInfo* doClone() const override;
    bool equals(const TrackInfo& other) const override;
};

} // namespace Vantrel
