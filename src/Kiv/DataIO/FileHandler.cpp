/*
 * Moves bytes between memory and one open file through the calls of FileIO, and turns their
 * failures into exceptions that name the path. Two offsets run through the code: the position that
 * callers see, and the place where the system's descriptor stands. Transfers compare the two to
 * choose between a plain call, a call that names its offset, and a seek first. Code that moves the
 * descriptor must record it, or the next transfer lands in the wrong place. Transfers that fall
 * short end in one routine, which puts the descriptor back before it throws.
 */
#include "Kiv/DataIO/FileHandler.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"
#include "platform/Machine/SystemError.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace Kiv::DataIO {

using Utilities::System;

namespace {

// Gives the words that follow the path in the message of `open`, as in "Cannot open 'a.mxf' to
// read it: ...".
const wchar_t* purposeOf(FileIO::FileOpenMode mode)
{
    switch (mode) {
    case FileIO::OpenForRead: return L"to read it";
    case FileIO::CreateNew: return L"as a new file";
    case FileIO::CreateAlways: return L"to write it";
    case FileIO::OpenForReadWrite: return L"to change it";
    }
    return L"";
}

/// The system's reason, or what the path is where the library, not the system, refused it: only regular files are
/// read, and a folder where a file was meant is a host's slip, which "Operation not permitted" would hide.
std::wstring whyNotOpened(const std::wstring& path, int error)
{
    // `stat` may overwrite `errno`, which is why the failure arrives as a parameter and is not
    // read here.
    struct stat status {};
    const bool found = ::stat(Utilities::StringHelper::wcstringToUTF8(path.c_str()).c_str(), &status) == 0;
    // Comes before the test for EPERM: a folder opened for reading is refused with EPERM as well,
    // and would otherwise be called a pipe, a socket or a device.
    if (found && S_ISDIR(status.st_mode))
        return L"it is a folder, not a file";
    // EPERM alone proves little, since the system also gives it for regular files. Only together
    // with the file's type does it show that the library refused the path.
    if (found && error == EPERM && !S_ISREG(status.st_mode))
        return L"it is not a regular file but a pipe, a socket or a device, which are not read";
    return System::errorMessage(error);
}

} // namespace

FileHandler::FileHandler(const std::wstring& path, FileIO::FileOpenMode mode, FileIO::FileAccessFlags flags)
{
    // If this throws, the destructor does not run, but nothing leaks: `fopen` sets the handle only
    // when it succeeds.
    open(path, mode, flags);
}

FileHandler::~FileHandler()
{
    close();
}

// Never returns false: it succeeds or throws. After a throw the handler is closed, even if it held
// another file before, and keeps the new path and flags.
bool FileHandler::open(const std::wstring& path, FileIO::FileOpenMode mode, FileIO::FileAccessFlags flags)
{
    close();
    m_path = path;
    m_accessFlags = flags;
    m_position = m_descriptorOffset = 0;
    if (!FileIO::fopen(m_handle, path, mode, flags)) {
        // Saved at once, because building the message makes further calls that may change `errno`.
        const int error = errno;
        // The claims in `fopen` report EBUSY where another open file excludes this one, and
        // ETXTBSY where a reader holds the file that this open would empty.
        if (error == EBUSY || error == ETXTBSY)
            refuseFileInUse(path, mode, flags, error == ETXTBSY);
        KIV_THROW(IOError,
                  L"Cannot open '" << path << L"' " << purposeOf(mode) << L": " << whyNotOpened(path, error) << L".");
    }
    m_seekable = FileIO::fisseekable(*m_handle);
    return true;
}

bool FileHandler::close()
{
    // The handle is cleared before the system closes it, so a failed close is not tried again on a
    // freed handle. Closing a closed handler returns true.
    return !m_handle || FileIO::fclose(*std::exchange(m_handle, nullptr));
}

void FileHandler::checkState() const
{
    KIV_ENFORCE(m_handle != nullptr, InvalidState, L"File is not opened.");
}

bool FileHandler::flush()
{
    checkState();
    if (!FileIO::fflush(*m_handle)) {
        const std::wstring reason = System::lastErrorMessage();
        KIV_THROW(IOError, L"Error happened while flushing file buffers: " << reason << L".");
    }
    return true;
}

void FileHandler::confirmWrites()
{
    checkState();
    if (!FileIO::fconfirm(*m_handle)) {
        const int error = errno;
        // The writes are confirmed through a second descriptor of the file, which a limit may refuse.
        if (Machine::isOutOfDescriptors(error))
            KIV_THROW(IOError,
                      L"Cannot confirm the writes to '" << m_path << L"': " << System::errorMessage(error) << L".");
        KIV_THROW(IOError, L"Error happened while completing the writes to '" << m_path << L"': "
                                                                              << System::errorMessage(error) << L".");
    }
}

void FileHandler::confirmInPlace(std::uint64_t length, bool lookAtPath)
{
    checkState();
    // No standing comes back for anything but a regular file, or where its state cannot be read;
    // both pass.
    const std::optional<FileIO::fstanding> standing = FileIO::fstandingof(*m_handle, m_path, lookAtPath);
    if (!standing)
        return;
    // Asked first, as a removed file would fail the later test of its path too and be reported as
    // moved. A file with another hard link still counts as named here, and only the look at the
    // path can tell that it has gone from there.
    if (!standing->isNamed)
        KIV_THROW(IOError, L"'" << m_path
                                << L"' was removed by another program while this job wrote it: what the job wrote "
                                   L"there is lost.");
    // Only a shorter file is refused. With 1000 bytes written, a size of 400 throws, while 1000 or
    // 4096 passes, as room may have been claimed ahead.
    if (standing->size < length)
        KIV_THROW(IOError, L"'" << m_path << L"' was cut to " << standing->size << L" of the " << length
                                << L" bytes written into it by another program while this job wrote it: the file is "
                                   L"no longer whole.");
    if (!standing->isAtPath)
        KIV_THROW(IOError, L"'" << m_path
                                << L"' was moved away, or another file put in its place, by another program while "
                                   L"this job wrote it: the path no longer leads to what the job wrote.");
}

std::uint64_t FileHandler::seek(std::int64_t offset, FileIO::SeekOrigin origin)
{
    checkState();
    // A reader of frames seeks before nearly every read, and a writer after every gathered write: a call of the
    // system each, where the position is enough. The descriptor's own offset may be elsewhere, so a step from the
    // position is taken from the start.
    if (origin == FileIO::Current && m_seekable) {
        // From position 1000, an offset of -200 becomes 800 from the start. An offset of -1200
        // becomes -200, which skips the shortcut below and is left to the system to refuse.
        offset += static_cast<std::int64_t>(m_position);
        origin = FileIO::Begin;
    }
    // The end of the file is not looked at, so a position past it is accepted here and shows only
    // when a read falls short.
    if (origin == FileIO::Begin && offset >= 0 && m_seekable)
        return m_position = static_cast<std::uint64_t>(offset);
    // The position is assigned only after the call returns, so a seek that throws leaves it as it
    // was.
    return m_position = seekDescriptor(offset, origin);
}

std::uint64_t FileHandler::seekDescriptor(std::int64_t offset, FileIO::SeekOrigin origin)
{
    const std::int64_t reached = FileIO::fseek(*m_handle, offset, origin);
    if (reached < 0) {
        const std::wstring reason = System::lastErrorMessage();
        KIV_THROW(IOError, L"Error happened while doing seek to a position "
                               << offset << L" from previous position: " << m_position << L". File access flags: "
                               << m_accessFlags << L". Last system error: " << reason << L".");
    }
    // Only the descriptor's offset is recorded. `write` relies on that: it brings the descriptor
    // to a position that must not change.
    return m_descriptorOffset = static_cast<std::uint64_t>(reached);
}

std::uint64_t FileHandler::position() const
{
    checkState();
    return m_position;
}

std::uint64_t FileHandler::size()
{
    const std::uint64_t previous = position();
    const std::uint64_t end = seek(0, FileIO::End);
    // Moves the position alone. In a file of 500 bytes at position 100, the descriptor stays at
    // 500, so the next read names its offset and the next write seeks first.
    seek(previous);
    return end;
}

bool FileHandler::extend(std::uint64_t count)
{
    checkState();
    if (!FileIO::fextend(*m_handle, m_position, count)) {
        // Only a lack of room throws. Other failures return false with the position unmoved, so
        // the caller can write the bytes instead.
        if (const int error = errno; FileIO::islackofroom(error))
            failTransfer(L"write", count, L"", error);
        return false;
    }
    m_position += count;
    return true;
}

std::size_t FileHandler::write(const void* data, std::size_t count)
{
    checkState();
    // A pipe starts with both offsets at 0 and they advance together, so this never asks it for a
    // seek that it would refuse.
    if (m_descriptorOffset != m_position)
        seekDescriptor(static_cast<std::int64_t>(m_position), FileIO::Begin);
    const std::int64_t written = FileIO::fwrite(*m_handle, data, count);
    // A short write has its reason too, most often a full disk: the call after the last bytes that fitted failed.
    if (std::cmp_not_equal(written, count))
        failTransfer(L"write", count, L"", errno);
    m_position = m_descriptorOffset = m_position + count;
    return count;
}

std::size_t FileHandler::writeGathered(std::span<const std::span<const std::uint8_t>> pieces)
{
    checkState();
    std::size_t count = 0;
    for (const std::span<const std::uint8_t> piece : pieces)
        count += piece.size();
    // Names its offset and leaves the descriptor where it was, so only the position advances
    // below.
    const std::int64_t written = FileIO::fwritegathered(*m_handle, pieces, static_cast<std::int64_t>(m_position));
    if (std::cmp_not_equal(written, count))
        failTransfer(L"write", count, L"", errno);
    m_position += count;
    return count;
}

std::size_t FileHandler::read(void* data, std::size_t count)
{
    checkState();
    // Reads in sequence take the plain call, which a pipe needs too, as it has no offsets to name.
    const bool atDescriptor = m_descriptorOffset == m_position;
    const std::size_t got =
        atDescriptor ? FileIO::fread(*m_handle, data, count) : FileIO::freadat(*m_handle, data, count, m_position);
    // `fread` and `freadat` give 0 both for the end of the file and for a failure before the first
    // byte. Only `errno`, which they set to 0 at the end, tells them apart.
    const int error = errno;
    if (atDescriptor)
        m_descriptorOffset += got;
    // Short at the end of the file, which has no reason to give, or after a failure of the device, which has.
    if (got != count && error == 0) {
        // Asking for 100 bytes at position 450 of a 500-byte file gets 50 and throws. The position
        // stays at 450, though the buffer already holds those 50 bytes.
        failTransfer(L"read", count,
                     got == 0 ? std::wstring(L", where the file ends")
                              : KIV_TEXT(L", of which the file holds " << got << L" before it ends"),
                     error);
    }
    if (got != count)
        failTransfer(L"read", count, KIV_TEXT(L", of which " << got << L" were read"), error);
    m_position += count;
    return count;
}

std::basic_string<unsigned char> FileHandler::readAll(const std::wstring& path, FileIO::FileAccessFlags flags)
{
    FileHandler file(path, FileIO::OpenForRead, flags);
    // `size` puts the position back to 0, so the read below starts at the first byte. A file that
    // shrinks in between makes that read throw.
    std::basic_string<unsigned char> bytes(file.size(), 0);
    file.read(bytes.data(), bytes.size());
    return bytes;
}

bool FileHandler::writeAll(const std::wstring& path, const void* data, std::size_t count, FileIO::FileAccessFlags flags)
{
    FileHandler file(path, FileIO::CreateAlways, flags);
    file.write(data, count);
    // Closed here because the destructor would drop the result, and with it the news of a write
    // that failed late.
    return file.close();
}

void FileHandler::refuseFileInUse(const std::wstring& path, FileIO::FileOpenMode mode, FileIO::FileAccessFlags flags,
                                  bool isRead)
{
    if (isRead)
        KIV_THROW(IOError,
                  L"Another job is reading '"
                      << path
                      << L"' now, which would read this job's bytes in place of its own once the file is "
                         L"emptied: this job leaves the file as it is. Give each running job a path of its own.");
    if (mode == FileIO::OpenForRead)
        KIV_THROW(IOError, L"Another job is editing '" << path
                                                       << L"' in place, which would change its bytes as they are read: "
                                                          L"this job leaves the file alone.");
    // Such an open asks for the reader's claim exclusively, and perhaps the writer's claim as
    // well. Either may have been refused, so the message names both.
    if (flags & FileIO::ExclusiveRead)
        KIV_THROW(IOError, L"Another job is reading or writing '"
                               << path
                               << L"', whose bytes an edit in place would change under it: this job leaves the file "
                                  L"as it is.");
    KIV_THROW(IOError, L"Another job is writing '"
                           << path
                           << L"' now, and a file takes one writer at a time: this job leaves the file as it is. Give "
                              L"each running job a path of its own.");
}

void FileHandler::failTransfer(const wchar_t* verb, std::size_t count, const std::wstring& shortfall, int error)
{
    // A caller that tries again, as the reader of a growing file does, must find the file where `position` says.
    const std::int64_t placed = FileIO::fseek(*m_handle, static_cast<std::int64_t>(m_position), FileIO::Begin);
    // Where the seek back failed, the descriptor's place is unknown. The largest value matches no
    // real position, so the next write seeks first and the next read names its offset. A pipe
    // cannot be moved back, and keeping the offsets equal lets it go on with plain calls.
    m_descriptorOffset = placed >= 0 || !m_seekable ? m_position : UINT64_MAX;
    KIV_THROW(IOError, L"Error happened requesting to " << verb << L" at the position " << m_position
                                                        << L" a buffer of " << count << L" bytes" << shortfall << L". "
                                                        << whatFailed(error) << flagsAndReason(error));
}

std::wstring FileHandler::whatFailed(int error) const
{
    switch (error) {
    case ENOSPC: return KIV_TEXT(L"The disk that holds '" << m_path << L"' is full.");
    case EDQUOT: return KIV_TEXT(L"The disk quota of the user who writes '" << m_path << L"' is used up.");
    case EFBIG:
        return KIV_TEXT(
            L"'" << m_path
                 << L"' would pass the largest file allowed, by its file system or by the limit set for the "
                    L"process.");
    default: return KIV_TEXT(L"The file is '" << m_path << L"'.");
    }
}

std::wstring FileHandler::flagsAndReason(int error) const
{
    std::wstring text =
        m_accessFlags == FileIO::NoFlags ? L"" : KIV_TEXT(L" File access flags: " << m_accessFlags << L".");
    // An error of 0 means that the file ended, and the system's text for it would speak of
    // success.
    if (error != 0)
        text += L" Last system error: " + System::errorMessage(error) + L".";
    return text;
}

} // namespace Kiv::DataIO
