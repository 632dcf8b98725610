#pragma once

#include "Kiv/DataIO/ConfinedFile.h"
#include "Kiv/DataIO/FolderClaim.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel {

/// The files and folders that a job has made, so that a job that fails leaves none that it did not finish behind: such
/// a file is no output, and one of no bytes looks like one to a host that finds it. A file that was finished stays,
/// as does the output of a job that lost essence on the way, which its target completed. Any thread may call.
class CreatedFiles {
public:
    /// The file at a path as the job knew it. Its device and inode alone do not tell it from one made at the name
    /// after it was removed: once no one has the file open, a file system may give its inode to the next file made.
    /// The time of its making, where the file system keeps one, does.
    struct MadeFile {
        Kiv::DataIO::FileIdentity identity;
        std::int64_t bornSeconds = 0;
        std::uint32_t bornNanoseconds = 0;

        friend bool operator==(const MadeFile&, const MadeFile&) = default;
    };

    /// A file that the job has made, or emptied to write it anew, and has not finished yet; also one that was finished
    /// and belongs to a whole that is not. Called once the job has the file open or has written it, so that the file
    /// at the path is the job's: only that file is removed, not one that another program puts there later.
    void addFile(const std::wstring& path);
    /// The same, for a path that the file the job holds at `sameFileAs` is to be moved to.
    void addFile(const std::wstring& path, const std::wstring& sameFileAs);
    /// A file that is complete, which stays.
    void finished(const std::wstring& path);
    /// Every file made in the folder or below it is complete: what the job made there belongs to one finished whole,
    /// and so loses its mark as unfinished (`JobMarks`).
    void finishedWithin(const std::wstring& folder);
    /// Makes the folder and those above it that are missing, and lists each that it made, to be removed only if
    /// nothing is left in it. Throws `IOError`.
    void makeFolders(const std::wstring& path);
    /// A folder that is missing and that the job is about to make in another way.
    void addFolder(const std::wstring& path);
    /// Another job has claimed the folder, which it may have found as this job made it: neither it nor a folder above
    /// it is this job's to remove any more.
    void heldByAnotherJob(const std::wstring& folder);
    /// Claims a folder that the job's target writes into for the job, until the run has ended, and gives a hold of the
    /// claim, which a target that may still write there after that keeps; a folder that the job holds already is not
    /// claimed again. `isRefused` of the result tells that another job holds it. Throws `IOError` where the folder
    /// cannot be opened.
    Kiv::DataIO::FolderClaim claimFolder(const std::wstring& folder);
    /// Whether the job holds a claim of the folder, by whatever name: on a file system that keeps no such claims, as a
    /// share without its lock service, it holds none, and so cannot tell a file that another live job writes there.
    bool holdsClaimOf(const std::wstring& folder);
    /// The run has ended, and what a failed run left unfinished is removed: the claims held for it are released. After
    /// `discardUnfinished`, what the run's threads made since is removed first.
    void runEnded() noexcept;

    /// The job is about to open the path to write it: notes whether a plain file is there already, which is the host's
    /// and not the job's. A path that the job holds unfinished already keeps its first note.
    void opening(const std::wstring& path);
    /// The same, for a writer that looked at the path itself just before it opened it.
    void opening(const std::wstring& path, bool fileWasThere);

    /// Removes the files that were not finished and then the folders that are left empty, the latest first, so that a
    /// folder goes after what the job made in it; a path that is no plain file or folder stays. A file that was there
    /// before the job opened it is removed too, as its content is gone already, and the log warns of it. A file that is
    /// not the one that the job made at the path, as one that another program put there after moving the job's away,
    /// stays, and the log warns of it. Never throws: what cannot be removed is logged.
    void removeUnfinished() noexcept;
    /// The same, during the run, for a target that finds that what the job made is no output: a thread that has not
    /// yet met the stop may still make a file for that output, which `runEnded` then removes as well.
    void discardUnfinished() noexcept;

private:
    struct Entry {
        std::wstring path;
        bool isFolder;
        bool isFinished;
        /// Of the file that the job made there, where it was known.
        std::optional<MadeFile> identity;
    };

    struct Opening {
        std::wstring path;
        bool wasFile;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<Opening> m_openings;
    std::vector<Kiv::DataIO::FolderClaim> m_claims;
    bool m_discarded = false;
};

} // namespace Vantrel
