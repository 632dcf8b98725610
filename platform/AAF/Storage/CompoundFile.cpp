/*
 * Writes a tree of storages and streams as a compound file in memory, and reads such a file from
 * bytes or from a path. Writing recurses through a `StorageTree` and copies the finished bytes out
 * of the library. Reading starts at a root `StorageReader`, from which `storage` and `stream` go
 * down by name. All readers of one file share a byte budget, which bounds the total read, and the
 * opened file, if there is one. When the library cannot deliver, `fail` first asks that file
 * whether the system was at fault, and only then calls the content damaged.
 */
#include "platform/AAF/Storage/CompoundFile.h"

#include "platform/AAF/Storage/CompoundFileLibrary.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"
#include "platform/Machine/SystemError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

constexpr std::uint8_t fileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t classIDSize = 16;
constexpr unsigned sectorSize = 512;
constexpr unsigned miniSectorSize = 64;
constexpr std::int64_t directoryEntrySize = 128;

// Takes over one reference to a library object. Null must become an empty pointer: a `shared_ptr`
// built from null with a deleter would still call the deleter. The thread is marked within the
// deleter because the last owner may go away outside every method that marks it.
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
    // The library takes sixteen bytes from this pointer, so each `classID` in the tree must hold
    // that many.
    require(gsf().gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), tree.classID.data()));
    for (const StorageTree::Stream& stream : tree.streams) {
        const auto child = owning(gsf().gsf_outfile_new_child(storage, stream.name.c_str(), false));
        require(child && gsf().gsf_output_write(GSF_OUTPUT(child.get()), stream.bytes.size(), stream.bytes.data()) &&
                gsf().gsf_output_close(GSF_OUTPUT(child.get())));
    }
    for (const StorageTree& inner : tree.storages) {
        const auto child = owning(gsf().gsf_outfile_new_child(storage, inner.name.c_str(), true));
        require(child != nullptr);
        // The inner call closes the child, so every child is closed before its parent, and the
        // root last.
        writeStorage(inner, GSF_OUTFILE(child.get()));
    }
    require(gsf().gsf_output_close(GSF_OUTPUT(storage)));
}

[[noreturn]] void throwDamaged(const std::string& reason)
{
    throw Exceptions::InvalidFile("The compound file is damaged: " + reason + ".");
}

std::wstring systemText(int error)
{
    return MXF::SDK::Platform::stringToWstring(Machine::systemErrorText(error));
}

} // namespace

/// The compound-file library reads a file through a stream of the C library, and tells a read that the system
/// failed, or a file that ended early, only as a structure that it could not read. The stream keeps the first in its
/// error flag, and the file's length now tells the second.
struct StorageReader::OpenedFile {
    std::wstring path;
    std::unique_ptr<FILE, int (*)(FILE*)> stream{nullptr, &std::fclose};
    std::int64_t size = 0; ///< When it was opened.

    /// Throws `IOError` where the file, and not its content, is at fault.
    void refuseUnread() const
    {
        FILE* const file = stream.get();
        const int descriptor = ::fileno(file);
        if (std::ferror(file)) {
            // The stream keeps no reason: the read is tried again where it stopped, which a disk that failed it fails
            // again.
            std::uint8_t sector[sectorSize];
            const bool failedAgain = ::pread(descriptor, sector, sizeof sector, std::max<off_t>(::ftello(file), 0)) < 0;
            // Taken at once: the exception and its text are allocated before they are built, which may set errno.
            const int error = errno;
            throw Exceptions::IOError(L"Cannot read '" + path + L"': " +
                                      (failedAgain ? systemText(error) : L"the system failed a read of it") + L".");
        }
        struct stat status;
        if (::fstat(descriptor, &status) == 0 && status.st_size < size)
            throw Exceptions::IOError(L"'" + path + L"' was cut to " + std::to_wstring(status.st_size) + L" of its " +
                                      std::to_wstring(size) +
                                      L" bytes by another program while it was read: the file is no longer whole.");
    }
};

bool hasCompoundFileSignature(std::span<const std::uint8_t> start)
{
    // The length is tested first because `std::equal` reads eight bytes from `start` whatever its
    // size.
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

    // These bytes belong to `memory`, so they are copied before it is released. Closing the root
    // in `writeStorage` must come first, for the output is not complete until then.
    const std::uint8_t* start = gsf().gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory.get()));
    std::vector<std::uint8_t> bytes(start, start + gsf().gsf_output_size(GSF_OUTPUT(memory.get())));
    // The library leaves that field zero.
    std::copy(signature.begin(), signature.end(), bytes.begin() + sizeof fileSignature);
    return bytes;
}

StorageReader::StorageReader(Handle storage, std::shared_ptr<std::int64_t> budget,
                             std::shared_ptr<const OpenedFile> file)
    : m_file(std::move(file)), m_storage(std::move(storage)), m_budget(std::move(budget))
{
}

// The library is told not to free the bytes, which stay the caller's. Without an opened file, each
// failure of this reader is put down to the content.
StorageReader StorageReader::open(std::span<const std::uint8_t> bytes)
{
    const InsideCompoundFileLibrary inside;
    return root(owning(gsf().gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), false)), nullptr);
}

StorageReader StorageReader::open(const std::wstring& path)
{
    const InsideCompoundFileLibrary inside;
    const std::string name = MXF::SDK::Platform::wstringToString(path);
    // Opening a pipe must not wait for its writer.
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const int error = errno;
        throw Exceptions::IOError(L"Cannot open '" + path + L"': " + systemText(error) + L".");
    }
    auto file = std::make_shared<OpenedFile>();
    file->path = path;
    // From here the stream owns the descriptor and closes it. Only when `fdopen` fails must it be
    // closed by hand, with `errno` saved before that call can change it.
    file->stream.reset(::fdopen(descriptor, "rb"));
    if (!file->stream) {
        const int error = errno;
        ::close(descriptor);
        throw Exceptions::IOError(L"Cannot open '" + path + L"': " + systemText(error) + L".");
    }
    struct stat status;
    // Turns away directories, pipes and devices, whose size would give neither a budget nor a
    // length to compare with later.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        throw Exceptions::IOError(L"The file '" + path + L"' cannot be opened.");
    // Taken before the library reads anything, so that `refuseUnread` can notice any later cut.
    file->size = status.st_size;
    // The last argument keeps the library from closing the stream, which `OpenedFile` closes
    // itself; otherwise it would be closed twice.
    const Handle input = owning(gsf().gsf_input_stdio_new_FILE(name.c_str(), file->stream.get(), true));
    if (!input)
        throw Exceptions::IOError(L"The file '" + path + L"' cannot be opened.");
    return root(input, std::move(file));
}

StorageReader StorageReader::root(const Handle& input, std::shared_ptr<const OpenedFile> file)
{
    Handle storage = owning(gsf().gsf_infile_msole_new(GSF_INPUT(input.get()), nullptr));
    // The budget is the size of the whole input, and all readers that descend from this root draw
    // on the same counter.
    const auto budget = std::make_shared<std::int64_t>(gsf().gsf_input_size(GSF_INPUT(input.get())));
    // Built before the storage is checked, because `fail` needs the reader's `m_file` to tell a
    // failed read from a damaged header.
    StorageReader reader(std::move(storage), budget, std::move(file));
    if (!reader.m_storage)
        reader.fail("its header, its allocation table or its directory cannot be read");
    return reader;
}

void StorageReader::fail(const std::string& reason) const
{
    if (m_file)
        m_file->refuseUnread();
    throwDamaged(reason);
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
    // A stream has no children to count, which the library reports as a negative number; zero is
    // an empty storage.
    if (gsf().gsf_infile_num_children(GSF_INFILE(storage.get())) < 0)
        fail("'" + name + "' is no storage");
    return {std::move(storage), m_budget, m_file};
}

std::vector<std::uint8_t> StorageReader::stream(const std::string& name) const
{
    const InsideCompoundFileLibrary inside;
    const Handle handle = child(name);
    GsfInput* stream = GSF_INPUT(handle.get());
    // Spent before the buffer is allocated, so a size beyond what is left of the budget never
    // reaches the allocation.
    spend(gsf().gsf_input_size(stream));
    std::vector<std::uint8_t> bytes(gsf().gsf_input_size(stream));
    // An empty stream is not read at all, since a null result would look like a failure.
    if (!bytes.empty() && !gsf().gsf_input_read(stream, bytes.size(), bytes.data()))
        fail("the stream '" + name + "' cannot be read");
    return bytes;
}

StorageReader::Handle StorageReader::child(const std::string& name) const
{
    // Each lookup costs one directory entry, even if it finds nothing or repeats a name. A
    // directory that leads back into itself therefore cannot be followed forever: 1536 bytes pay
    // for 12 lookups.
    spend(directoryEntrySize);
    Handle found = owning(gsf().gsf_infile_child_by_name(GSF_INFILE(m_storage.get()), name.c_str()));
    if (!found)
        fail("the entry '" + name + "' is missing");
    return found;
}

void StorageReader::spend(std::int64_t bytes) const
{
    // Of a budget of 1024, a lookup (128) and its stream of 600 leave 296, so a second stream of
    // 600 that shares the same sectors throws. A refused request leaves the budget as it was.
    if (bytes < 0 || bytes > *m_budget)
        throwDamaged("it refers to more than it can hold");
    *m_budget -= bytes;
}

} // namespace Moravel14::Zuvo::Generic::Storage
