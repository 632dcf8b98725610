#pragma once

#include <string>

namespace Kiv::DataIO {

/// What a job leaves on the files and folders that it makes, kept by the file system with them (an extended attribute
/// of the user's namespace), so that a later job can tell them from the host's. A file system without such attributes,
/// and a copy that leaves them out, keep no mark: their files and folders are taken for the host's. None of these
/// throws; a mark that cannot be set or read is none.
namespace JobMarks {

/// The file is being written by a job, which has not finished it.
void markUnfinished(const std::wstring& path) noexcept;
/// The job has finished the file, or the whole that it belongs to.
void markFinished(const std::wstring& path) noexcept;
/// The file was marked unfinished and never finished: where no job claims it, or the folder that holds it, the job
/// that wrote it ended before it could finish or remove it.
bool isUnfinished(const std::wstring& path) noexcept;

/// A folder that a job made to hold its files while they are written, which is no folder of the host's.
void markWorkFolder(const std::wstring& path) noexcept;
bool isWorkFolder(const std::wstring& path) noexcept;

} // namespace JobMarks

} // namespace Kiv::DataIO
