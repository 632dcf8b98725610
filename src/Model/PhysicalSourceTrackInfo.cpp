/*
 * Stores and loads the XML fields of physical source tracks and copies the tracks. One field list
 * serves both directions: `store` runs it with a `FieldWriter`, `load` with a `FieldReader`. Each
 * class lets its base handle the inherited fields first and then adds its own.
 */
#include "Model/PhysicalSourceTrackInfo.h"

#include "Kiv/Assert.h"
#include "Model/XMLFields.h"

namespace Vantrel {

namespace {

constexpr auto physicalSourceFields = [](auto& xml, auto& track) {
    xml.value(L"PhysicalTrackNumber", track.m_physicalTrackNumber);
    xml.value(L"TrackType", track.m_trackType);
};

} // namespace

void PhysicalSourceTrackInfo::store(Kiv::ISerializer& serializer) const
{
    TrackInfo::store(serializer);
    FieldWriter xml(serializer);
    physicalSourceFields(xml, *this);
}

void PhysicalSourceTrackInfo::load(const xercesc::DOMElement& element)
{
    TrackInfo::load(element);
    FieldReader xml(element);
    physicalSourceFields(xml, *this);
}

std::shared_ptr<PhysicalSourceTrackInfo> PhysicalSourceTrackInfo::clone() const
{
    // The virtual `doClone` picks the class, so a timecode track held as a plain source track
    // keeps its timecode. The shared pointer takes ownership of the new object.
    return std::shared_ptr<PhysicalSourceTrackInfo>(doClone());
}

PhysicalSourceTrackInfo* PhysicalSourceTrackInfo::doClone() const
{
    return new PhysicalSourceTrackInfo(*this);
}

PhysicalSourceTimecodeTrackInfo::PhysicalSourceTimecodeTrackInfo()
{
    m_trackType = ASSETINFO_TRACKTYPE_TIMECODE;
}

void PhysicalSourceTimecodeTrackInfo::store(Kiv::ISerializer& serializer) const
{
    PhysicalSourceTrackInfo::store(serializer);
    // The inherited fields have already gone to the serializer when this throws.
    KIV_ENFORCE(m_timecode.isDefined(), InvalidValue, L"PhysicalSourceTimecodeTrack has undefined Timecode value.");
    FieldWriter(serializer).value(L"Timecode", m_timecode);
}

void PhysicalSourceTimecodeTrackInfo::load(const xercesc::DOMElement& element)
{
    PhysicalSourceTrackInfo::load(element);
    FieldReader(element).value(L"Timecode", m_timecode);
}

std::shared_ptr<PhysicalSourceTimecodeTrackInfo> PhysicalSourceTimecodeTrackInfo::clone() const
{
    return std::shared_ptr<PhysicalSourceTimecodeTrackInfo>(doClone());
}

PhysicalSourceTimecodeTrackInfo* PhysicalSourceTimecodeTrackInfo::doClone() const
{
    return new PhysicalSourceTimecodeTrackInfo(*this);
}

} // namespace Vantrel
