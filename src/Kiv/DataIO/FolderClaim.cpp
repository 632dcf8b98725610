#include "Kiv/DataIO/FolderClaim.h"

#include "Kiv/Assert.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/Utilities/System.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kiv::DataIO {

// A folder can be opened only for reading, which the byte-range locks of the files' claims cannot hold against each
// other, so it takes a lock of the whole (flock): it belongs to the open file description, as those do, and so holds
// between the threads of one process as between processes.
FolderClaim::FolderClaim(const std::wstring& folder)
{
    const std::string name = Utilities::StringHelper::wcstringToUTF8(folder.c_str());
    m_descriptor = TEMP_FAILURE_RETRY(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_descriptor < 0) {
        // Taken at once: the exception and its text are allocated before they are built, which may set errno.
        const int error = errno;
        KIV_THROW(IOError,
                  L"Cannot open the folder '" << folder << L"': " << Utilities::System::errorMessage(error) << L".");
    }
    if (TEMP_FAILURE_RETRY(::flock(m_descriptor, LOCK_EX | LOCK_NB)) == 0)
        return;
    // A share that emulates the lock with byte ranges refuses it on a folder (EBADF); others have none (ENOLCK,
    // EINVAL, EOPNOTSUPP).
    m_isRefused = errno == EWOULDBLOCK;
    ::close(std::exchange(m_descriptor, -1));
}

FolderClaim FolderClaim::share() const
{
    FolderClaim hold;
    if (m_descriptor < 0)
        return hold;
    // The lock belongs to the open file description, which a duplicate shares: it goes with the last of them.
    hold.m_descriptor = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    if (hold.m_descriptor < 0) {
        const int error = errno;
        KIV_THROW(IOError, L"Cannot take a further hold of the claim of a folder that the job writes into: "
                               << Utilities::System::errorMessage(error) << L".");
    }
    return hold;
}

bool FolderClaim::holds(const std::wstring& folder) const
{
    struct stat held;
    struct stat given;
    const std::string name = Utilities::StringHelper::wcstringToUTF8(folder.c_str());
    return m_descriptor >= 0 && ::fstat(m_descriptor, &held) == 0 && ::stat(name.c_str(), &given) == 0 &&
           held.st_dev == given.st_dev && held.st_ino == given.st_ino;
}

FolderClaim::~FolderClaim()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

FolderClaim::FolderClaim(FolderClaim&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_isRefused(other.m_isRefused)
{
}

FolderClaim& FolderClaim::operator=(FolderClaim&& other) noexcept
{
    std::swap(m_descriptor, other.m_descriptor);
    std::swap(m_isRefused, other.m_isRefused);
    return *this;
}

} // namespace Kiv::DataIO
