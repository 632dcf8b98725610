/*
 * Holds the two ends of a delivery: the compositions and optional output profile list that go in,
 * and the file paths that come out. A caller fills the package through its append and set calls
 * and reads it back by index. The reference to the written files has no public way to change it,
 * so its paths come from the friend class alone.
 */
#pragma once

#include "platform/IMF/Metadata/CPL/CompositionPlaylist.h"
#include "platform/IMF/Metadata/OPL/OutputProfileList.h"

#include <utility>

namespace IMF::SDK::Delivery {

/// The compositions of one package and its output profile list, as the packager writes them with one packing list.
class InteroperableMasterPackage final : public Metadata::IdentifiableIMFObject {
public:
    InteroperableMasterPackage(Types::UserText issuer, Types::UserText creator)
        : m_issuer(std::move(issuer)), m_creator(std::move(creator))
    {
    }

    const Types::UserText& issuer() const { return m_issuer; }
    const Types::UserText& creator() const { return m_creator; }

    std::size_t compositionPlaylistCount() const { return m_compositions.size(); }
    Core::IMFSDKPtr<const Metadata::CPL::CompositionPlaylist> compositionPlaylist(std::size_t index) const;
    void appendCompositionPlaylist(Core::IMFSDKPtr<Metadata::CPL::CompositionPlaylist> composition);

    /// Null until set.
    const Core::IMFSDKPtr<Metadata::OPL::OutputProfileList>& outputProfileList() const { return m_outputProfileList; }
    // A later call replaces the list set before, and a null pointer leaves the package without one
    // again.
    void setOutputProfileList(Core::IMFSDKPtr<Metadata::OPL::OutputProfileList> list)
    {
        m_outputProfileList = std::move(list);
    }

private:
    Types::UserText m_issuer;
    Types::UserText m_creator;
    // Taken in as pointers to mutable objects but handed out by `compositionPlaylist` as pointers
    // to const, so a reader of the package cannot edit a composition through them.
    std::vector<Core::IMFSDKPtr<Metadata::CPL::CompositionPlaylist>> m_compositions;
    Core::IMFSDKPtr<Metadata::OPL::OutputProfileList> m_outputProfileList;
};

/// The paths of what `IMFPackager::packageDelivery` wrote.
class IMFDeliveryReference {
public:
    std::size_t compositionPlaylistCount() const { return m_compositionPlaylists.size(); }
    /// Throws `IMFSDKException` beyond the end.
    const std::wstring& compositionPlaylistPath(std::size_t index) const;
    const std::vector<std::wstring>& outputProfileListPaths() const { return m_outputProfileLists; }
    const std::vector<std::wstring>& packingListPaths() const { return m_packingLists; }
    const std::wstring& assetMapPath() const { return m_assetMap; }
    const std::wstring& volumeIndexPath() const { return m_volumeIndex; }

private:
    friend class IMFPackager;

    std::vector<std::wstring> m_compositionPlaylists;
    std::vector<std::wstring> m_outputProfileLists;
    std::vector<std::wstring> m_packingLists;
    // Empty until the packager assigns it, as is the volume index path.
    std::wstring m_assetMap;
    std::wstring m_volumeIndex;
};

} // namespace IMF::SDK::Delivery
