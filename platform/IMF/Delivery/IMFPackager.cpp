/*
 * Turns registered track files and appended packages into the documents of a delivery folder.
 * `registerTrackFileResource` records file names by id, and `packageDelivery` later looks them up
 * while it walks the compositions. Each document is written to disk before it is listed, because
 * its digest and size are read back from the file. The asset map gathers entries from all packages
 * and is therefore written last.
 */
#include "platform/IMF/Delivery/IMFPackager.h"

#include "platform/IMF/Delivery/TrackFile.h"
#include "platform/IMF/Exceptions.h"
#include "platform/IMF/Metadata/Items.h"
#include "platform/IMF/Metadata/PKL/PackingList.h"
#include "platform/IMF/XML/Writer.h"
#include "platform/MXF/Types/Platform.h"

#include <filesystem>
#include <set>

namespace IMF::SDK::Delivery {
namespace {

namespace fs = std::filesystem;
using Core::IMFSDKPtr;
using Metadata::CPL::CompositionPlaylist;
using Metadata::CPL::TrackFileResource;
using MXF::SDK::Platform::pathOf;
using MXF::SDK::Platform::widePath;

constexpr wchar_t assetMapName[] = L"ASSETMAP.xml";
constexpr wchar_t volumeIndexName[] = L"VOLINDEX.xml";
constexpr wchar_t mxfType[] = L"application/mxf";
constexpr wchar_t xmlType[] = L"text/xml";

// The folder is described as a single volume, so the index is fixed at 1.
std::string volumeIndexDocument()
{
    XML::Writer writer;
    writer.open("VolumeIndex", {{"xmlns", L"http://www.smpte-ra.org/schemas/429-9/2007/AM"}});
    writer.leaf("Index", L"1");
    writer.close();
    return writer.finish();
}

/// The track-file resources of a composition, in the order in which it plays them.
std::vector<const TrackFileResource*> trackFileResources(const CompositionPlaylist& composition)
{
    // These pointers own nothing and are valid only while the composition keeps its resources. A
    // file that is played twice appears twice.
    std::vector<const TrackFileResource*> resources;
    for (std::size_t s = 0; s < composition.segmentsCount(); ++s) {
        const auto segment = composition.segment(s);
        for (std::size_t q = 0; q < segment->sequenceCount(); ++q) {
            const auto sequence = segment->sequence(q);
            for (std::size_t r = 0; r < sequence->resourceCount(); ++r) {
                // Resources of other kinds refer to no track file and are passed over.
                if (const auto* resource = dynamic_cast<const TrackFileResource*>(sequence->resource(r).get()))
                    resources.push_back(resource);
            }
        }
    }
    return resources;
}

} // namespace

/// The files of one package, each once, with their digests.
class IMFPackager::PackingListBuilder {
public:
    // Issuer comes before creator here, the reverse of the `AssetMap` construction below. The list
    // takes both from the package, whereas the asset map takes them from the packager.
    PackingListBuilder(const fs::path& folder, const InteroperableMasterPackage& package)
        : m_folder(folder), m_list(Types::DateTime::now(), package.issuer(), package.creator())
    {
    }

    // The file must already be complete on disk, since its digest and size are computed here.
    void add(const Types::UUID& id, const std::wstring& fileName, const wchar_t* type)
    {
        // Checked before the digest, so a large track file played by ten resources is read only
        // once for this list.
        if (!m_listed.insert(id.bytes()).second)
            return;
        const FileDigest digest = digestFile(widePath(m_folder / pathOf(fileName)));
        m_list.appendAsset({id, digest.sha1Base64, digest.size, type, fileName});
    }

    const Metadata::PKL::PackingList& list() const { return m_list; }

private:
    fs::path m_folder;
    Metadata::PKL::PackingList m_list;
    std::set<Types::UUID::Bytes> m_listed;
};

IMFPackager::IMFPackager(const std::wstring& folder, const Types::UserText& creator, const Types::UserText& issuer)
    : m_folder(folder), m_creator(creator), m_issuer(issuer),
      m_assetMap(Core::makeIMFSDKPtr<Metadata::AM::AssetMap>(creator, issuer))
{
    std::error_code error;
    // The `error_code` overload makes an unreadable path count as no directory, so the caller gets
    // this exception instead of a filesystem one.
    if (folder.empty() || !fs::is_directory(pathOf(folder), error))
        throw Exceptions::IMFSDKException(L"The package folder '" + folder + L"' does not exist.");
}

bool IMFPackager::holdsPackage(const std::wstring& folder)
{
    std::error_code error;
    return fs::exists(pathOf(folder) / pathOf(assetMapName), error);
}

IMFSDKPtr<TrackFileResource> IMFPackager::registerTrackFileResource(const std::wstring& path)
{
    std::error_code error;
    // Both sides are resolved before they are compared, so "/pkg/./a.mxf" matches the folder
    // "/pkg". A file in a subfolder is refused, and so is a link whose target lies elsewhere.
    const fs::path file = fs::weakly_canonical(pathOf(path), error);
    if (error || file.parent_path() != fs::weakly_canonical(pathOf(m_folder), error))
        throw Exceptions::IMFSDKException(L"The track file '" + path + L"' does not lie in the package folder '" +
                                          m_folder + L"'.");

    const TrackFile trackFile = readTrackFile(path);
    auto descriptor =
        Core::makeIMFSDKPtr<Metadata::CPL::EssenceDescriptor>(trackFile.descriptorId, trackFile.descriptorRegXML);
    auto resource = Core::makeIMFSDKPtr<TrackFileResource>(trackFile.id, trackFile.descriptorId, trackFile.duration);
    resource->setEditRate(trackFile.editRate);
    resource->setEssenceDescriptor(descriptor);
    resource->setFilePath(path);
    // Keyed by the id inside the file, so registering another file with the same id replaces the
    // name. The name is that of the resolved file, relative to the folder.
    m_trackFiles[trackFile.id.bytes()] = widePath(file.filename());
    return resource;
}

void IMFPackager::appendInteroperableMasterPackage(IMFSDKPtr<InteroperableMasterPackage> package)
{
    Metadata::appendItem(m_packages, std::move(package), L"package");
}

// Packages go first, in the order they were appended, then the leftover track files, then the two
// documents of the folder. An exception part way leaves the documents already written in place;
// `writtenFiles` tells which.
IMFDeliveryReference IMFPackager::packageDelivery()
{
    IMFDeliveryReference reference;
    for (const auto& package : m_packages)
        packagePackage(*package, reference);

    // Registered track files that no composition plays still belong in the asset map, though in no
    // packing list. The set of ids spares a scan of the whole map for each of them.
    std::set<Types::UUID::Bytes> listed;
    for (std::size_t index = 0; index < m_assetMap->assetCount(); ++index)
        listed.insert(m_assetMap->asset(index)->id().bytes());
    for (const auto& [id, fileName] : m_trackFiles) {
        if (!listed.contains(id))
            listInAssetMap(Types::UUID(id), fileName);
    }

    reference.m_volumeIndex = write(volumeIndexName, volumeIndexDocument());
    // No asset may be added after this point, as the document is produced from the map's present
    // content.
    reference.m_assetMap = write(assetMapName, m_assetMap->toXML());
    return reference;
}

void IMFPackager::packagePackage(const InteroperableMasterPackage& package, IMFDeliveryReference& reference)
{
    PackingListBuilder packingList(pathOf(m_folder), package);
    for (std::size_t index = 0; index < package.compositionPlaylistCount(); ++index) {
        const auto composition = package.compositionPlaylist(index);
        for (const TrackFileResource* resource : trackFileResources(*composition)) {
            // Looked up before the composition is written, so an unregistered track file stops the
            // work before that composition's document exists.
            const std::wstring& fileName = registeredFileName(*resource);
            packingList.add(resource->trackFileId(), fileName, mxfType);
            // The packing list drops duplicates within one package, the asset map across all of
            // them: a track file shared by two packages is in both packing lists but once in the
            // map.
            listInAssetMap(resource->trackFileId(), fileName);
        }
        const std::wstring fileName = L"CPL_" + composition->id().to_string() + L".xml";
        // Must precede `packingList.add`, which hashes the written file.
        reference.m_compositionPlaylists.push_back(write(fileName, composition->toXML()));
        packingList.add(composition->id(), fileName, xmlType);
        listInAssetMap(composition->id(), fileName);
    }

    if (const auto& outputProfileList = package.outputProfileList()) {
        const std::wstring fileName = L"OPL_" + outputProfileList->id().to_string() + L".xml";
        reference.m_outputProfileLists.push_back(write(fileName, outputProfileList->toXML()));
        packingList.add(outputProfileList->id(), fileName, xmlType);
        listInAssetMap(outputProfileList->id(), fileName);
    }

    const Metadata::PKL::PackingList& list = packingList.list();
    if (list.assets().empty())
        return; // A packing list must list something.
    const std::wstring fileName = L"PKL_" + list.id().to_string() + L".xml";
    reference.m_packingLists.push_back(write(fileName, list.toXML()));
    // The packing list enters only the asset map, flagged as a packing list. It cannot list
    // itself, since its own digest would have to be part of its content.
    listInAssetMap(list.id(), fileName, true);
}

const std::wstring& IMFPackager::registeredFileName(const TrackFileResource& resource) const
{
    const auto found = m_trackFiles.find(resource.trackFileId().bytes());
    if (found == m_trackFiles.end())
        throw Exceptions::IMFSDKException(L"A composition plays the track file " + resource.trackFileId().urn() +
                                          L", which was not registered with the packager.");
    return found->second;
}

std::wstring IMFPackager::write(const std::wstring& fileName, const std::string& document)
{
    std::wstring path = widePath(pathOf(m_folder) / pathOf(fileName));
    std::error_code error;
    // Has to be asked before `writeFile`, which creates or empties the file. `symlink_status` does
    // not follow links, so a link at the path is not reported as a replaced plain file.
    const bool replacesAFile = fs::is_regular_file(fs::symlink_status(pathOf(path), error));
    // The record is made through the callback rather than after the call, so a document that fails
    // half way through writing is still recorded.
    XML::writeFile(path, document, [&] { m_writtenFiles.push_back({path, replacesAFile}); });
    return path;
}

// The first entry for an id stays; later calls with the same id change nothing, whatever file name
// they bring.
void IMFPackager::listInAssetMap(const Types::UUID& id, const std::wstring& fileName, bool isPackingList)
{
    for (std::size_t index = 0; index < m_assetMap->assetCount(); ++index) {
        if (m_assetMap->asset(index)->id() == id)
            return;
    }
    std::error_code error;
    // If the size cannot be read, the chunk is added without a length instead of failing the
    // delivery.
    const std::uintmax_t size = fs::file_size(pathOf(m_folder) / pathOf(fileName), error);
    auto asset = Core::makeIMFSDKPtr<Metadata::AM::AssetMapAsset>(id, isPackingList);
    asset->appendChunk(
        Core::makeIMFSDKPtr<Metadata::AM::Chunk>(fileName, error ? std::nullopt : std::optional<std::uint64_t>(size)));
    m_assetMap->appendAsset(std::move(asset));
}

} // namespace IMF::SDK::Delivery
