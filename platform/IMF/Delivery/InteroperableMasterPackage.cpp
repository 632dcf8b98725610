/*
 * Indexed access to the compositions of a package and to the paths written for them, each checked
 * against the list's size.
 */
#include "platform/IMF/Delivery/InteroperableMasterPackage.h"

#include "platform/IMF/Metadata/Items.h"

namespace IMF::SDK::Delivery {

Core::IMFSDKPtr<const Metadata::CPL::CompositionPlaylist>
InteroperableMasterPackage::compositionPlaylist(std::size_t index) const
{
    return Metadata::itemAt(m_compositions, index, L"composition playlist");
}

void InteroperableMasterPackage::appendCompositionPlaylist(
    Core::IMFSDKPtr<Metadata::CPL::CompositionPlaylist> composition)
{
    Metadata::appendItem(m_compositions, std::move(composition), L"composition playlist");
}

const std::wstring& IMFDeliveryReference::compositionPlaylistPath(std::size_t index) const
{
    // An empty list refuses index 0 as well. The message gives the index as passed in, counted
    // from zero.
    if (index >= m_compositionPlaylists.size())
        throw Exceptions::IMFSDKException(L"No composition playlist " + std::to_wstring(index) + L" was written.");
    return m_compositionPlaylists[index];
}

} // namespace IMF::SDK::Delivery
