#include "Model/CompoundTrackInfo.h"

#include "Kiv/Basic/PointerValue.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Model/XMLFields.h"

namespace Vantrel {

namespace {

constexpr auto compoundFields = [](auto& xml, auto& track) {
    xml.object(L"PictureTrack", track.m_pictureInfo);
    xml.object(L"SoundTrack", track.m_soundInfo);
};

} // namespace

CompoundTrackInfo::CompoundTrackInfo()
{
    m_trackType = ASSETINFO_TRACKTYPE_COMPOUND;
}

CompoundTrackInfo::CompoundTrackInfo(const CompoundTrackInfo& other) : EssenceTrackInfo(other)
{
    Kiv::Basic::copyPointerValue(m_pictureInfo, other.m_pictureInfo);
    Kiv::Basic::copyPointerValue(m_soundInfo, other.m_soundInfo);
}

void CompoundTrackInfo::store(Kiv::ISerializer& serializer) const
{
    EssenceTrackInfo::store(serializer);
    FieldWriter xml(serializer);
    compoundFields(xml, *this);
}

void CompoundTrackInfo::load(const xercesc::DOMElement& element)
{
    EssenceTrackInfo::load(element);
    FieldReader xml(element);
    compoundFields(xml, *this);
}

CompoundTrackInfo_ptr CompoundTrackInfo::clone() const
{
    return std::make_shared<CompoundTrackInfo>(*this);
}

CompoundTrackInfo* CompoundTrackInfo::doClone() const
{
    return new CompoundTrackInfo(*this);
}

bool CompoundTrackInfo::equals(const TrackInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
