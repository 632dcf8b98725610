/*
 * Copies, stores, loads and compares the description of an asset's physical source. Copy
 * construction goes through the merging assignment, which on an empty object amounts to a plain
 * deep copy. `load` appends its tracks as well, so it expects a freshly constructed object.
 */
#include "Model/SourceInfo.h"

#include "Model/Comparison/ComparisonTools.h"
#include "Model/XMLFields.h"

namespace Vantrel {

SourceInfo::SourceInfo() = default;

SourceInfo::SourceInfo(const SourceInfo& other) : SourceInfo()
{
    *this = other;
}

SourceInfo& SourceInfo::operator=(const SourceInfo& other)
{
    // Without this check the loop below would append to the very vector it walks, which
    // invalidates its iterators.
    if (this == &other)
        return *this;

    m_physicalSourceID = other.m_physicalSourceID;
    m_physicalSourceName = other.m_physicalSourceName;
    m_physicalSourceDescriptor = other.m_physicalSourceDescriptor;
    if (other.m_physicalSourceTimecodeTrack)
        m_physicalSourceTimecodeTrack = other.m_physicalSourceTimecodeTrack->clone();
    // Each track is copied, not shared, and must not be null. With two tracks held and three in
    // the other, five result.
    for (const auto& track : other.m_physicalSourceTracks)
        m_physicalSourceTracks.push_back(std::make_shared<PhysicalSourceTrackInfo>(*track));
    return *this;
}

void SourceInfo::store(Kiv::ISerializer& serializer) const
{
    FieldWriter xml(serializer);
    xml.value(L"PackageUID", m_physicalSourceID);
    xml.value(L"PackageName", m_physicalSourceName);
    xml.value(L"DescriptorType", m_physicalSourceDescriptor);
    xml.object(L"TimecodeTrack", m_physicalSourceTimecodeTrack);
    if (!m_physicalSourceTracks.empty()) {
        xml.element(L"Tracks", [&] {
            for (const auto& track : m_physicalSourceTracks)
                xml.object(L"PhysicalSourceTrack", track);
        });
    }
}

void SourceInfo::load(const xercesc::DOMElement& element)
{
    FieldReader xml(element);
    xml.value(L"PackageUID", m_physicalSourceID);
    xml.value(L"PackageName", m_physicalSourceName);
    // `value` would throw for a missing element, so an absent type is skipped and the field keeps
    // its `ImportDescriptor` default.
    if (xml.find(L"DescriptorType"))
        xml.value(L"DescriptorType", m_physicalSourceDescriptor);
    xml.object(L"TimecodeTrack", m_physicalSourceTimecodeTrack);
    for (const xercesc::DOMElement* track : xml.childrenOf(L"Tracks"))
        m_physicalSourceTracks.push_back(FieldReader::newObject<PhysicalSourceTrackInfo>(*track));
}

bool SourceInfo::operator==(const SourceInfo& other) const
{
    return Utilities::ComparisonTools::compare(*this, other);
}

} // namespace Vantrel
