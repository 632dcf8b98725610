#pragma once

#include <optional>
#include <string>
#include <utility>

#include <sys/types.h>

namespace Kiv::DataIO {

/// A file or folder as the file system knows it, whatever name it is reached by.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    /// Nothing if the descriptor cannot be looked at.
    static std::optional<FileIdentity> of(int descriptor);

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

/// Closes the descriptor that it holds, if any, keeping `errno` as it was.
class UniqueDescriptor {
public:
    explicit UniqueDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~UniqueDescriptor();
    UniqueDescriptor(const UniqueDescriptor&) = delete;
    UniqueDescriptor& operator=(const UniqueDescriptor&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }
    friend void swap(UniqueDescriptor& a, UniqueDescriptor& b) { std::swap(a.m_descriptor, b.m_descriptor); }

private:
    int m_descriptor;
};

/// Opens a file for reading beneath an open folder, without waiting for the writer of a pipe. A path that climbs out
/// of the folder, or a symbolic link on the way that leads out of it or is absolute, fails with EXDEV or ELOOP. The
/// kernel resolves the path where it can (openat2), following the links that stay beneath; elsewhere
/// `openWalkingBeneath` does. Returns the descriptor, or -1 with `errno` set.
int openBeneath(int folder, const std::string& relative);

/// Whether `openBeneath` has the kernel's resolution here; without it, no link is followed at all.
bool kernelResolvesBeneath();

/// `openBeneath` folder by folder, following no symbolic link at all: a link on the way fails with ELOOP. With no
/// link followed, a `..` leads where the path as written says, so it is taken from the text.
int openWalkingBeneath(int folder, const std::string& relative);

/// A file that a document names inside a folder, as `resolveInFolder` checked it. While it lives, `FileIO::fopen`
/// opens its path for reading only beneath that folder, through no link that leads out of it, and only if it is
/// still the file that was checked in the folder that was checked. Someone who may write the folder can thus not
/// swap the file, or a folder on its way, for a link to something outside between the check and a read.
///
/// Its path is the resolved one, which readers are handed. Any thread: the living ones are kept in a table of the
/// process, which construction, destruction and `fopen` lock for a moment.
class ConfinedFile {
public:
    /// `folder` is the resolved folder and `relative` the path in it as the document gives it, with "/" between
    /// names. `file` is the file that was checked, or nothing if there was none yet: then any regular file that
    /// is opened beneath the folder will do.
    ConfinedFile(std::wstring path, std::string folder, FileIdentity folderIdentity, std::string relative,
                 std::optional<FileIdentity> file);
    ~ConfinedFile();
    ConfinedFile(const ConfinedFile&) = delete;
    ConfinedFile& operator=(const ConfinedFile&) = delete;

    const std::wstring& path() const { return m_path; }

    /// For `FileIO::fopen`: nothing if no confined file of this path lives, else a descriptor opened without waiting,
    /// or -1 with `errno` set for a file that cannot be opened (ENOENT for one that is gone). Throws
    /// `OperationNotAllowed` if the path now leads out of the folder, or to another file than the one checked.
    static std::optional<int> openIfConfined(const std::wstring& path);

    /// Where the file lies and what it is, as checked.
    struct Place {
        std::string folder;
        FileIdentity folderIdentity;
        std::string relative;
        std::optional<FileIdentity> file;
    };

private:
    const std::wstring m_path;
    const Place m_place;
};

} // namespace Kiv::DataIO
