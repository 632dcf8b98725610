/*
 * Answers from a shared asset information: the PAM part is filled in on construction, the XML only
 * when it is first asked for.
 */
#include "Descriptions/EssenceInfo.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Utilities/StringHelperExtension.h"
#include "Model/AssetInfo.h"

namespace Vantrel {

namespace {

using Kiv::Utilities::StringHelper;

PAMInfo pamInfoOf(const AssetInfo& asset)
{
    const SourceInfo& source = asset.m_sourceInfo;
    PAMInfo info;
    // Each identifier is optional, and one that is missing leaves its field in the state that
    // PAMInfo gives it.
    if (asset.m_materialID)
        info.masterMobID(StringHelper::toString(*asset.m_materialID).c_str());
    if (source.m_physicalSourceID)
        info.physicalSourceMobID(StringHelper::toString(*source.m_physicalSourceID).c_str());
    if (source.m_physicalSourceTimecodeTrack)
        info.physicalSourceMOBOffset(source.m_physicalSourceTimecodeTrack->m_timecode.toFrameCounter());

    // An import never gets a tape name, even if its physical source has a name.
    if (source.m_physicalSourceDescriptor == SourceInfo::ImportDescriptor)
        info.physicalSourceMobDescriptorType(MediaParameters::ImportDescriptor);
    else if (source.m_physicalSourceDescriptor == SourceInfo::TapeDescriptor && source.m_physicalSourceName)
        info.tapeName(source.m_physicalSourceName->c_str());
    return info;
}

} // namespace

// The parameter has been moved from by the time the second member is set, so that one reads the
// member, which must stay declared first.
EssenceInfo::EssenceInfo(AssetInfo_const_ptr assetInfo)
    : m_assetInfo(std::move(assetInfo)), m_pamInfo(pamInfoOf(*m_assetInfo))
{
}

void EssenceInfo::essenceInfoXML(const unsigned char*& data, std::size_t& size) const
{
    // Kept in the object because the caller gets a bare pointer into it.
    if (m_document.empty())
        m_document = AssetInfoHandler::essenceInfoXML(*m_assetInfo);
    data = m_document.ptr();
    size = m_document.size();
}

} // namespace Vantrel
