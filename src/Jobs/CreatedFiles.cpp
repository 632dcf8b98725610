#include "Jobs/CreatedFiles.h"

#include "Kiv/DataIO/FileIO.h"
#include "Kiv/DataIO/JobMarks.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "platform/MXF/Types/Platform.h"

#include <algorithm>
#include <filesystem>
#include <ranges>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace Vantrel {

using MXF::SDK::Platform::pathOf;

namespace {

/// Of the plain file at the path itself, not of where a link there leads; nothing if the path holds no such file.
std::optional<CreatedFiles::MadeFile> identityAt(const std::wstring& path)
{
    struct statx status;
    if (::statx(AT_FDCWD, pathOf(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &status) !=
            0 ||
        !S_ISREG(status.stx_mode))
        return std::nullopt;
    CreatedFiles::MadeFile made{{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino}};
    if (status.stx_mask & STATX_BTIME) {
        made.bornSeconds = status.stx_btime.tv_sec;
        made.bornNanoseconds = status.stx_btime.tv_nsec;
    }
    return made;
}

} // namespace

void CreatedFiles::addFile(const std::wstring& path)
{
    const std::optional<MadeFile> identity = identityAt(path);
    const std::lock_guard lock(m_mutex);
    const auto found = std::ranges::find(m_entries, path, &Entry::path);
    if (found == m_entries.end()) {
        m_entries.push_back({path, false, false, identity});
        return;
    }
    found->isFinished = false;
    // The job may have written the path anew, as a document saved over its own.
    if (identity)
        found->identity = identity;
}

void CreatedFiles::addFile(const std::wstring& path, const std::wstring& sameFileAs)
{
    const std::lock_guard lock(m_mutex);
    const auto same = std::ranges::find(m_entries, sameFileAs, &Entry::path);
    const std::optional<MadeFile> identity = same != m_entries.end() ? same->identity : std::optional<MadeFile>{};
    const auto found = std::ranges::find(m_entries, path, &Entry::path);
    if (found == m_entries.end()) {
        m_entries.push_back({path, false, false, identity});
        return;
    }
    found->isFinished = false;
    found->identity = identity;
}

void CreatedFiles::addFolder(const std::wstring& path)
{
    const std::lock_guard lock(m_mutex);
    m_entries.push_back({path, true, false});
}

void CreatedFiles::heldByAnotherJob(const std::wstring& folder)
{
    const std::filesystem::path held = pathOf(folder).lexically_normal();
    const std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const Entry& entry) {
        const std::filesystem::path relative = held.lexically_relative(pathOf(entry.path).lexically_normal());
        return entry.isFolder && !relative.empty() && *relative.begin() != "..";
    });
}

Kiv::DataIO::FolderClaim CreatedFiles::claimFolder(const std::wstring& folder)
{
    const std::lock_guard lock(m_mutex);
    // A target that the job makes anew, as a test does, is the job's still.
    for (const Kiv::DataIO::FolderClaim& held : m_claims) {
        if (held.holds(folder))
            return held.share();
    }
    Kiv::DataIO::FolderClaim claim(folder);
    if (claim.isRefused())
        return claim;
    Kiv::DataIO::FolderClaim hold = claim.share();
    m_claims.push_back(std::move(claim));
    return hold;
}

bool CreatedFiles::holdsClaimOf(const std::wstring& folder)
{
    const std::lock_guard lock(m_mutex);
    return std::ranges::any_of(m_claims, [&](const Kiv::DataIO::FolderClaim& held) { return held.holds(folder); });
}

void CreatedFiles::runEnded() noexcept
{
    bool discarded = false;
    {
        const std::lock_guard lock(m_mutex);
        discarded = std::exchange(m_discarded, false);
    }
    // The run's threads have ended: a head frame that was being compressed as the stop came, and that was written
    // after the target had discarded the clip, is no more of an output than the rest of it.
    if (discarded)
        removeUnfinished();
    std::vector<Kiv::DataIO::FolderClaim> released;
    const std::lock_guard lock(m_mutex);
    released.swap(m_claims);
}

void CreatedFiles::opening(const std::wstring& path)
{
    std::error_code error;
    opening(path, std::filesystem::is_regular_file(std::filesystem::symlink_status(pathOf(path), error)));
}

void CreatedFiles::opening(const std::wstring& path, bool isFile)
{
    const std::lock_guard lock(m_mutex);
    // A file that this job left unfinished is its own; one that an earlier job of the session finished is not.
    if (const auto entry = std::ranges::find(m_entries, path, &Entry::path);
        entry != m_entries.end() && !entry->isFinished)
        return;
    if (const auto found = std::ranges::find(m_openings, path, &Opening::path); found != m_openings.end())
        found->wasFile = isFile;
    else
        m_openings.push_back({path, isFile});
}

void CreatedFiles::finished(const std::wstring& path)
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = std::ranges::find(m_entries, path, &Entry::path); found != m_entries.end())
        found->isFinished = true;
}

void CreatedFiles::makeFolders(const std::wstring& path)
{
    std::vector<std::wstring> missing;
    // Looked up as the library's files are, so that a path that cannot be looked up fails naming it and why.
    for (std::filesystem::path folder = pathOf(path);
         !folder.empty() && !Kiv::DataIO::FileIO::exists(MXF::SDK::Platform::widePath(folder));
         folder = folder.parent_path()) {
        missing.push_back(Kiv::Utilities::StringHelper::fromUTF8Lossy(folder.string()));
        if (folder == folder.parent_path())
            break;
    }
    Kiv::DataIO::FileIO::create_directories(path);
    const std::lock_guard lock(m_mutex);
    for (const std::wstring& folder : std::views::reverse(missing))
        m_entries.push_back({folder, true, false});
}

void CreatedFiles::finishedWithin(const std::wstring& folder)
{
    const std::filesystem::path root = pathOf(folder).lexically_normal();
    std::vector<std::wstring> finishedFiles;
    {
        const std::lock_guard lock(m_mutex);
        for (Entry& entry : m_entries) {
            const std::filesystem::path relative = pathOf(entry.path).lexically_normal().lexically_relative(root);
            if (!entry.isFolder && !relative.empty() && *relative.begin() != "..") {
                entry.isFinished = true;
                finishedFiles.push_back(entry.path);
            }
        }
    }
    for (const std::wstring& path : finishedFiles)
        Kiv::DataIO::JobMarks::markFinished(path);
}

void CreatedFiles::discardUnfinished() noexcept
{
    {
        const std::lock_guard lock(m_mutex);
        m_discarded = true;
    }
    removeUnfinished();
}

void CreatedFiles::removeUnfinished() noexcept
{
    std::vector<Entry> entries;
    std::vector<Opening> openings;
    {
        const std::lock_guard lock(m_mutex);
        entries.swap(m_entries);
        openings.swap(m_openings);
    }
    for (const Entry& entry : std::views::reverse(entries)) {
        std::error_code error;
        const std::filesystem::path path = pathOf(entry.path);
        if (entry.isFinished || (entry.isFolder && !std::filesystem::is_empty(path, error)))
            continue;
        // The job makes only plain files: a device or a pipe that it wrote to, such as /dev/null, was there before it.
        if (!entry.isFolder && std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
            !std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
            continue;
        // A file that was there before the job emptied it holds nothing of the host's any more, but the host must
        // learn that it is gone.
        const auto opened = std::ranges::find(openings, entry.path, &Opening::path);
        const bool wasFile = !entry.isFolder && opened != openings.end() && opened->wasFile;
        const wchar_t* const what =
            wasFile ? L", which the failed job had begun to overwrite" : L", which the failed job had made";
        // Another program may have moved the job's file away, or removed it, and put its own at the name: that one is
        // not the job's to remove. A path whose file the job never knew is taken for the job's, as before.
        if (!entry.isFolder && entry.identity) {
            if (const std::optional<MadeFile> there = identityAt(entry.path); there && *there != *entry.identity) {
                VANTREL_LOG_WARN(L"Left " << entry.path
                                          << L" as it is: it is not the file that the failed job made there, which "
                                             L"another program has moved away or removed and put this one in its "
                                             L"place.");
                continue;
            }
        }
        if (std::filesystem::remove(path, error)) {
            if (wasFile)
                VANTREL_LOG_WARN(L"Removed " << entry.path << what << L".");
            else
                VANTREL_LOG_INFO(L"Removed " << entry.path << what << L".");
        } else if (error)
            VANTREL_LOG_WARN(L"Failed to remove " << entry.path << what << L": "
                                                  << Kiv::Utilities::StringHelper::fromUTF8Lossy(error.message())
                                                  << L".");
    }
}

} // namespace Vantrel
