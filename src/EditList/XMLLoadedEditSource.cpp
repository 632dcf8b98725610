#include "EditList/XMLLoadedEditSource.h"

#include "Model/AssetInfo.h"

namespace Vantrel::EditList {

XMLLoadedEditSource::XMLLoadedEditSource(EditSourceID id)
    : m_id(std::move(id)), m_assetInfo(std::make_shared<AssetInfo>())
{
}

void XMLLoadedEditSource::setSourceTrack(EssenceTrackInfo_ptr track, std::size_t index)
{
    m_assetInfo->m_tracks.resize(index);
    m_assetInfo->m_tracks.push_back(std::move(track));
}

AssetInfo_const_ptr XMLLoadedEditSource::extract() const
{
    return m_assetInfo;
}

} // namespace Vantrel::EditList
