#pragma once

#include <string>

namespace Kiv::DataIO {

/// A folder that one job at a time writes a whole of several files into, such as a clip or a package, claimed for as
/// long as the claim lives against every other claim of it, by this process or by another, under any name. The claim
/// is a lock of the file system on the folder, which the kernel lets go however the process ends. A file system
/// without such locks (a share mounted without its lock service) leaves the folder unclaimed. A claim may have several
/// holders, each with its own hold (`share`): the folder stays claimed until the last hold is released.
class FolderClaim {
public:
    /// Holds nothing.
    FolderClaim() = default;
    /// Claims the folder, which must exist. Throws `IOError` where it cannot be opened; `isRefused` tells whether
    /// another claim holds it.
    explicit FolderClaim(const std::wstring& folder);
    ~FolderClaim();
    FolderClaim(FolderClaim&& other) noexcept;
    FolderClaim& operator=(FolderClaim&& other) noexcept;

    /// Another claim holds the folder, and this one holds nothing.
    bool isRefused() const { return m_isRefused; }
    /// A second hold of the same claim, which is not another claim. Holds nothing where this one holds nothing.
    /// Throws `IOError` where the system has no descriptor left for it.
    FolderClaim share() const;
    /// Whether this claim holds the folder, by whatever name it is given.
    bool holds(const std::wstring& folder) const;

private:
    int m_descriptor = -1;
    bool m_isRefused = false;
};

} // namespace Kiv::DataIO
