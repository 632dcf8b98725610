#include "Processors/Op1a/InFileEdit/StagedEdit.h"

#include "DataIO/Bytes/IFlushable.h"
#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <system_error>
#include <unistd.h>

namespace Vantrel::Processors::Op1a::InFileEdit {

using Kiv::Utilities::System;

namespace {

/// An unnamed file in a folder, or -1 with `errno` set.
int unnamedFileIn(const std::filesystem::path& folder)
{
    const int descriptor = TEMP_FAILURE_RETRY(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (descriptor >= 0)
        return descriptor;
    // File systems without unnamed files: one that is removed at once.
    std::string name = (folder / ".edit-XXXXXX").string();
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.c_str());
    return named;
}

/// The folder that the standard library takes for temporary files, which its failure does not name.
std::string namedTemporariesFolder()
{
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        if (const char* value = std::getenv(variable))
            return value;
    }
    return "/tmp";
}

/// The system's folder for temporary files. Where the environment names one that is not there, the bytes of a
/// master's edit would go to an empty path, the working folder, which no one chose and which may lie on another disk.
std::filesystem::path temporariesFolder(int besideTarget)
{
    std::error_code failure;
    std::filesystem::path folder = std::filesystem::temp_directory_path(failure);
    KIV_REQUIRE(!failure, IOError,
                L"Failed to make a file for the bytes of the edit beside the target ("
                    << System::errorMessage(besideTarget)
                    << L"), and there is no folder for temporary files to make it in: '"
                    << Kiv::Utilities::StringHelper::utf8ToWString(namedTemporariesFolder().c_str()) << L"' ("
                    << System::errorMessage(failure.value()) << L").");
    return folder;
}

} // namespace

StagedEdit::StagedEdit(const std::wstring& targetPath)
{
    const std::filesystem::path target(Kiv::Utilities::StringHelper::wcstringToUTF8(targetPath.c_str()));
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    m_descriptor = unnamedFileIn(folder);
    if (m_descriptor >= 0)
        return;
    const int besideTarget = errno;

    m_descriptor = unnamedFileIn(temporariesFolder(besideTarget));
    const int amongTemporaries = errno;
    KIV_REQUIRE(m_descriptor >= 0, IOError,
                L"Failed to make a file for the bytes of the edit beside the target ("
                    << System::errorMessage(besideTarget) << L") or among the temporary files ("
                    << System::errorMessage(amongTemporaries) << L").");
}

StagedEdit::~StagedEdit()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void StagedEdit::begin(std::uint64_t targetOffset)
{
    m_writes.push_back({targetOffset, m_stagedBytes, 0});
}

void StagedEdit::append(const void* data, std::size_t size)
{
    writeAt(m_stagedBytes, data, size);
    m_stagedBytes += size;
    m_writes.back().size += size;
}

void StagedEdit::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size != 0) {
        const ssize_t written = TEMP_FAILURE_RETRY(::pwrite(m_descriptor, bytes, size, static_cast<off_t>(offset)));
        const int error = errno;
        KIV_REQUIRE(written > 0, IOError,
                    L"Failed to keep " << size << L" bytes of the edit aside: " << System::errorMessage(error) << L".");
        bytes += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<std::size_t>(written);
    }
}

void StagedEdit::readAt(std::uint64_t offset, void* data, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (size != 0) {
        const ssize_t done = TEMP_FAILURE_RETRY(::pread(m_descriptor, bytes, size, static_cast<off_t>(offset)));
        const int error = errno;
        KIV_REQUIRE(done > 0, IOError,
                    L"Failed to read back "
                        << size << L" bytes of the edit: "
                        << (done == 0 ? std::wstring(L"the file is shorter") : System::errorMessage(error)) << L".");
        bytes += done;
        offset += static_cast<std::uint64_t>(done);
        size -= static_cast<std::size_t>(done);
    }
}

void StagedEdit::commit(MXF::SDK::DataIO::RandomAccessDataSink& target,
                        MXF::SDK::DataIO::RandomAccessDataSource& original, Outcome& outcome)
{
    outcome = Outcome::Undone;
    keepOriginals(original);
    std::size_t begun = 0;
    try {
        putInPlace(target, 0, m_writes.size(), begun);
        DataIO::flushIfFlushable(&target);
    } catch (...) {
        // The write that failed may have changed some of its bytes, and a flush any of them; the target is whole where
        // none had begun, as where the staged bytes could not be read back.
        outcome = begun == 0 || putBack(target, begun) ? Outcome::Undone : Outcome::Damaged;
        throw;
    }
    outcome = Outcome::Committed;
}

void StagedEdit::keepOriginals(MXF::SDK::DataIO::RandomAccessDataSource& original)
{
    // In the order of the writes, so that each lies as far after the staged bytes as its new bytes lie from the start.
    m_originalsOffset = m_stagedBytes;
    for (const Write& write : m_writes) {
        m_buffer.resize(write.size);
        KIV_REQUIRE(original.seek(write.targetOffset) == write.targetOffset &&
                        original.read(m_buffer.data(), write.size) == write.size,
                    IOError,
                    L"Failed to read the " << write.size << L" bytes of the target at offset " << write.targetOffset
                                           << L" that the edit replaces.");
        writeAt(m_originalsOffset + write.stagedOffset, m_buffer.data(), m_buffer.size());
    }
}

void StagedEdit::putInPlace(MXF::SDK::DataIO::RandomAccessDataSink& target, std::uint64_t base, std::size_t count,
                            std::size_t& begun)
{
    for (const Write& write : std::span(m_writes).first(count)) {
        m_buffer.resize(write.size);
        readAt(base + write.stagedOffset, m_buffer.data(), m_buffer.size());
        KIV_REQUIRE(target.seek(write.targetOffset) == write.targetOffset, IOError,
                    L"Failed to seek the edited file to position " << write.targetOffset << L".");
        ++begun;
        target.write(m_buffer.data(), m_buffer.size());
    }
}

bool StagedEdit::putBack(MXF::SDK::DataIO::RandomAccessDataSink& target, std::size_t begun) noexcept
{
    try {
        std::size_t ignored = 0;
        putInPlace(target, m_originalsOffset, begun, ignored);
        DataIO::flushIfFlushable(&target);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Vantrel::Processors::Op1a::InFileEdit
