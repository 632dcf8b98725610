#include "Model/DataTrackInfo.h"

#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"

namespace Vantrel {

namespace {

constexpr auto dataFields = [](auto& xml, auto& track) {
    xml.value(L"DataEssenceEncodingFamily", track.m_dataEssenceEncodingFamily);
    xml.value(L"DataEssenceEncoding", track.m_dataEssenceEncoding);
};

} // namespace

DataTrackInfo::DataTrackInfo()
{
    m_trackType = ASSETINFO_TRACKTYPE_DATA;
}

void DataTrackInfo::store(Kiv::ISerializer& serializer) const
{
    EssenceTrackInfo::store(serializer);
    FieldWriter xml(serializer);
    dataFields(xml, *this);
}

void DataTrackInfo::load(const xercesc::DOMElement& element)
{
    EssenceTrackInfo::load(element);
    FieldReader xml(element);
    dataFields(xml, *this);
}

DataTrackInfo_ptr DataTrackInfo::clone() const
{
    return std::make_shared<DataTrackInfo>(*this);
}

DataTrackInfo* DataTrackInfo::doClone() const
{
    return new DataTrackInfo(*this);
}

bool DataTrackInfo::equals(const TrackInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
