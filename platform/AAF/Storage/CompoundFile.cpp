#include "platform/AAF/Storage/CompoundFile.h"

#include "platform/AAF/Storage/CompoundFileLibrary.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <algorithm>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

constexpr std::uint8_t fileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t classIDSize = 16;
constexpr unsigned sectorSize = 512;
constexpr unsigned miniSectorSize = 64;
constexpr std::int64_t directoryEntrySize = 128;

std::shared_ptr<void> owning(void* object)
{
    // Releasing the last reference finalises the object, which may warn too.
    const auto release = [](void* owned) {
        const InsideCompoundFileLibrary inside;
        gsf().g_object_unref(owned);
    };
    return object ? std::shared_ptr<void>(object, release) : nullptr;
}

void require(bool succeeded)
{
    if (!succeeded)
        throw Exceptions::IOError(L"The compound file cannot be built.");
}

void writeStorage(const StorageTree& tree, GsfOutfile* storage)
{
    require(gsf().gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), tree.classID.data()));
    for (const StorageTree::Stream& stream : tree.streams) {
        const auto child = owning(gsf().gsf_outfile_new_child(storage, stream.name.c_str(), false));
        require(child && gsf().gsf_output_write(GSF_OUTPUT(child.get()), stream.bytes.size(), stream.bytes.data()) &&
                gsf().gsf_output_close(GSF_OUTPUT(child.get())));
    }
    for (const StorageTree& inner : tree.storages) {
        const auto child = owning(gsf().gsf_outfile_new_child(storage, inner.name.c_str(), true));
        require(child != nullptr);
        writeStorage(inner, GSF_OUTFILE(child.get()));
    }
    require(gsf().gsf_output_close(GSF_OUTPUT(storage)));
}

[[noreturn]] void throwDamaged(const std::string& reason)
{
    throw Exceptions::InvalidFile("The compound file is damaged: " + reason + ".");
}

} // namespace

bool hasCompoundFileSignature(std::span<const std::uint8_t> start)
{
    return start.size() >= sizeof fileSignature &&
           std::equal(std::begin(fileSignature), std::end(fileSignature), start.begin());
}

std::vector<std::uint8_t> writeCompoundFile(const StorageTree& root, const ClassID& signature)
{
    const InsideCompoundFileLibrary inside;
    const auto memory = owning(gsf().gsf_output_memory_new());
    const auto file = owning(gsf().gsf_outfile_msole_new_full(GSF_OUTPUT(memory.get()), sectorSize, miniSectorSize));
    require(file != nullptr);
    writeStorage(root, GSF_OUTFILE(file.get()));

    const std::uint8_t* start = gsf().gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    std::vector<std::uint8_t> bytes(start, start + gsf().gsf_output_size(GSF_OUTPUT(memory.get())));
    // The library leaves that field zero.
    std::copy(signature.begin(), signature.end(), bytes.begin() + sizeof fileSignature);
    return bytes;
}

StorageReader::StorageReader(Handle storage, std::shared_ptr<std::int64_t> budget)
    : m_storage(std::move(storage)), m_budget(std::move(budget))
{
}

StorageReader StorageReader::open(std::span<const std::uint8_t> bytes)
{
    const InsideCompoundFileLibrary inside;
    return root(owning(gsf().gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), false)));
}

StorageReader StorageReader::open(const std::wstring& path)
{
    const InsideCompoundFileLibrary inside;
    const Handle input = owning(gsf().gsf_input_stdio_new(MXF::SDK::Platform::wstringToString(path).c_str(), nullptr));
    if (!input)
        throw Exceptions::IOError(L"The file '" + path + L"' cannot be opened.");
    return root(input);
}

StorageReader StorageReader::root(const Handle& input)
{
    Handle file = owning(gsf().gsf_infile_msole_new(GSF_INPUT(input.get()), nullptr));
    if (!file)
        throwDamaged("its header, its allocation table or its directory cannot be read");
    return {std::move(file), std::make_shared<std::int64_t>(gsf().gsf_input_size(GSF_INPUT(input.get())))};
}

ClassID StorageReader::classID() const
{
    const InsideCompoundFileLibrary inside;
    ClassID id(classIDSize);
    gsf().gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(m_storage.get()), id.data());
    return id;
}

StorageReader StorageReader::storage(const std::string& name) const
{
    const InsideCompoundFileLibrary inside;
    Handle storage = child(name);
    if (gsf().gsf_infile_num_children(GSF_INFILE(storage.get())) < 0)
        throwDamaged("'" + name + "' is no storage");
    return {std::move(storage), m_budget};
}

std::vector<std::uint8_t> StorageReader::stream(const std::string& name) const
{
    const InsideCompoundFileLibrary inside;
    const Handle handle = child(name);
    GsfInput* stream = GSF_INPUT(handle.get());
    spend(gsf().gsf_input_size(stream));
    std::vector<std::uint8_t> bytes(gsf().gsf_input_size(stream));
    if (!bytes.empty() && !gsf().gsf_input_read(stream, bytes.size(), bytes.data()))
        throwDamaged("the stream '" + name + "' cannot be read");
    return bytes;
}

StorageReader::Handle StorageReader::child(const std::string& name) const
{
    spend(directoryEntrySize);
    Handle found = owning(gsf().gsf_infile_child_by_name(GSF_INFILE(m_storage.get()), name.c_str()));
    if (!found)
        throwDamaged("the entry '" + name + "' is missing");
    return found;
}

void StorageReader::spend(std::int64_t bytes) const
{
    if (bytes < 0 || bytes > *m_budget)
        throwDamaged("it refers to more than it can hold");
    *m_budget -= bytes;
}

} // namespace Moravel14::Zuvo::Generic::Storage
