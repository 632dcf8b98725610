/*
 * Implements a value of source details whose getters return no null text: each text passes through
 * orEmpty on its way in, and mob IDs given to the setters also go through checkMobID.
 */
#include "Descriptions/PAMInfo.h"

#include "Model/Host/MobIDString.h"

namespace Vantrel {

namespace {

// Building a std::wstring from a null pointer is undefined behaviour, so null becomes an empty
// text.
const wchar_t* orEmpty(const wchar_t* text)
{
    return text ? text : L"";
}

} // namespace

Core::SharedPtr<IPAMInfo> IPAMInfo::create()
{
    return Core::makeShared<PAMInfo>();
}

PAMInfo::PAMInfo(const IPAMInfo& other)
    : m_offset(other.physicalSourceMOBOffset()), m_descriptorType(other.physicalSourceMobDescriptorType()),
      m_tapeName(orEmpty(other.tapeName())), m_physicalSourceMobID(orEmpty(other.physicalSourceMobID())),
      m_masterMobID(orEmpty(other.masterMobID()))
{
}

void PAMInfo::tapeName(const wchar_t* name)
{
    m_tapeName = orEmpty(name);
}

void PAMInfo::physicalSourceMobID(const wchar_t* id)
{
    // Checked before the assignment, so that an ID refused by an exception leaves the old one in
    // place.
    checkMobID(id);
    m_physicalSourceMobID = orEmpty(id);
}

void PAMInfo::masterMobID(const wchar_t* id)
{
    checkMobID(id);
    m_masterMobID = orEmpty(id);
}

Core::SharedPtr<IPAMInfo> PAMInfo::clone() const
{
    return Core::makeShared<PAMInfo>(*this);
}

bool PAMInfo::operator==(const PAMInfo& other) const
{
    return m_offset == other.m_offset && m_descriptorType == other.m_descriptorType && m_tapeName == other.m_tapeName &&
           m_physicalSourceMobID == other.m_physicalSourceMobID && m_masterMobID == other.m_masterMobID;
}

} // namespace Vantrel
