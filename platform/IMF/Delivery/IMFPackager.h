#pragma once

#include "platform/IMF/Delivery/InteroperableMasterPackage.h"
#include "platform/IMF/Metadata/AM/AssetMap.h"

#include <map>

namespace IMF::SDK::Delivery {

/// Writes the documents of IMF packages into one folder that already holds their track files: for each package its
/// compositions, its output profile list and a packing list, and for the folder one asset map and its volume
/// index. Files are named by their ids, the asset map is ASSETMAP.xml, and chunk paths are relative to the folder.
/// Used by one thread.
class IMFPackager {
public:
    IMFPackager(const std::wstring& folder, const Types::UserText& creator, const Types::UserText& issuer);

    /// The asset map to be written; its assets are added by `packageDelivery`.
    const Metadata::AM::AssetMap& assetMap() const { return *m_assetMap; }

    /// Reads the track file, which must lie in the folder, and gives a resource that plays all of it. The file's
    /// descriptor goes into the essence descriptors of every composition that uses the resource. Throws
    /// `IMFSDKException` for a file that is elsewhere, cannot be read or is not a track file of one essence track.
    Core::IMFSDKPtr<Metadata::CPL::TrackFileResource> registerTrackFileResource(const std::wstring& path);

    void appendInteroperableMasterPackage(Core::IMFSDKPtr<InteroperableMasterPackage> package);

    /// Writes every document, the packing lists after the files they list. Throws `IMFSDKException`, for instance
    /// for a composition whose resource plays a track file that was not registered.
    IMFDeliveryReference packageDelivery();

    /// A document that `packageDelivery` has opened, and so begun to write, complete or not.
    struct WrittenFile {
        std::wstring path;
        bool replacedAFile; ///< A plain file was at the path before, which the opening emptied.
    };

    /// In the order in which they were written; a document that could not be opened is not among them.
    const std::vector<WrittenFile>& writtenFiles() const { return m_writtenFiles; }

    /// Whether the folder holds a package's asset map already, which a new package would replace.
    static bool holdsPackage(const std::wstring& folder);

private:
    class PackingListBuilder;

    /// Gives the path written.
    std::wstring write(const std::wstring& fileName, const std::string& document);
    void listInAssetMap(const Types::UUID& id, const std::wstring& fileName, bool isPackingList = false);
    void packagePackage(const InteroperableMasterPackage& package, IMFDeliveryReference& reference);
    const std::wstring& registeredFileName(const Metadata::CPL::TrackFileResource& resource) const;

    std::wstring m_folder;
    Types::UserText m_creator;
    Types::UserText m_issuer;
    Core::IMFSDKPtr<Metadata::AM::AssetMap> m_assetMap;
    std::map<Types::UUID::Bytes, std::wstring> m_trackFiles; ///< The file name of each registered track file.
    std::vector<Core::IMFSDKPtr<InteroperableMasterPackage>> m_packages;
    std::vector<WrittenFile> m_writtenFiles;
};

} // namespace IMF::SDK::Delivery
