/*
 * Turns a path, a block of bytes or an AAF file object into a container, and tells from the first
 * bytes of a file which type it has. The path overload compares that type with the helper's own,
 * then reads either a compound file through a storage reader or an OP-Atom file through
 * `AtomFile`. The object overload passes its bytes on to the byte overload, so both go through one
 * check of type and signature.
 */
#include "platform/AAF/Helper.h"

#include "platform/AAF/Media/AtomFile.h"
#include "platform/AAF/Storage/AAFFormat.h"
#include "platform/AAF/Types/Translated.h"
#include "platform/Components/UzoPtr.h"
#include "platform/MXF/Packs/PartitionPack.h"

#include <Vantrel/AAFFile.h>

namespace Moravel14::Zuvo::Generic {
namespace {

/// OP-Atom allows no run-in, so the first bytes tell.
std::optional<ContainerIF::Type> typeOf(const std::optional<File>& file)
{
    UniversalLabel start;
    // A file with fewer bytes than a label counts as having no type, the same as one that did not
    // open.
    if (!file || file->read(0, {start.rawBuffer(), start.size()}) < start.size())
        return std::nullopt;
    if (Storage::hasCompoundFileSignature(start.bytes()))
        return ContainerIF::TYPE_AAF;
    return MXF::SDK::Packs::isPartitionPack(start) ? std::optional(ContainerIF::TYPE_MXF) : std::nullopt;
}

std::unique_ptr<ContainerIF> openAAF(const Storage::StorageReader& root)
{
    // The bounds-checked reader names only the structure that it was reading.
    return translated([&] { return std::make_unique<ContainerIF>(Storage::readAAF(root), nullptr); },
                      L"The AAF file is damaged: ");
}

} // namespace

std::unique_ptr<ContainerIF> Helper::OpenContainer(const std::wstring& path) const
{
    std::optional<File> file = File::openForReading(path);
    // An empty answer differs from every value of `m_type`, so a missing or too short file leaves
    // here too, and `*file` below is sure to hold a value.
    if (typeOf(file) != m_type)
        return nullptr;
    std::unique_ptr<ContainerIF> container;
    if (m_type == ContainerIF::TYPE_AAF) {
        try {
            container = openAAF(Storage::StorageReader::open(path));
        } catch (const Exceptions::InvalidFile& damaged) {
            // The readers below name what they could not read, and not the file.
            throw Exceptions::InvalidFile(L"The AAF file '" + path + L"' cannot be read: " + damaged.what());
        }
    } else {
        const std::shared_ptr<AtomFile> atom = translated([&] { return AtomFile::open(std::move(*file)); });
        container = atom ? std::make_unique<ContainerIF>(atom->metadata(), atom) : nullptr;
    }
    if (container)
        container->setPath(path);
    return container;
}

std::unique_ptr<ContainerIF> Helper::OpenContainer(std::span<const std::uint8_t> bytes) const
{
    if (m_type != ContainerIF::TYPE_AAF || !Storage::hasCompoundFileSignature(bytes))
        return nullptr;
    return openAAF(Storage::StorageReader::open(bytes));
}

std::unique_ptr<ContainerIF> Helper::OpenContainer(IUnknown* aafFile) const
{
    void* found = nullptr;
    if (!aafFile || aafFile->QueryInterface(IAAFFile::iid, &found) != UzoResult_OK)
        return nullptr;
    // `QueryInterface` has counted a reference for its caller, which the smart pointer now owns.
    // It lasts until the call below has finished with the object's bytes.
    const auto file = UzoPtr<IAAFFile>::adopt(static_cast<IAAFFile*>(found));
    return OpenContainer({file->GetBytes(), file->GetSize()});
}

std::optional<Helper> CreateHelper(const std::wstring& path)
{
    const std::optional<ContainerIF::Type> type = typeOf(File::openForReading(path));
    return type ? std::optional(Helper(*type)) : std::nullopt;
}

} // namespace Moravel14::Zuvo::Generic
