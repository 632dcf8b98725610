/*
 * Keeps two marks on files and folders as extended attributes, so that they stay with the file or
 * folder after the process that set them has ended. One is set while a path is unfinished and
 * taken off when it is finished; the other tells a work folder. No failure is reported: a mark
 * that cannot be set is skipped, and one that cannot be read counts as absent.
 */
#include "Kiv/DataIO/JobMarks.h"

#include "Kiv/Utilities/StringHelper.h"

#include <sys/xattr.h>

namespace Kiv::DataIO::JobMarks {

namespace {

constexpr char unfinishedMark[] = "user.vantrel.unfinished";
constexpr char workFolderMark[] = "user.vantrel.work-folder";

std::string nameOf(const std::wstring& path)
{
    return Utilities::StringHelper::wcstringToUTF8(path.c_str());
}

void mark(const std::wstring& path, const char* attribute) noexcept
{
    try {
        ::setxattr(nameOf(path).c_str(), attribute, "1", 1, 0);
    } catch (...) {
        // A path that cannot be named to the system has no mark.
    }
}

bool isMarked(const std::wstring& path, const char* attribute) noexcept
{
    try {
        char value = 0;
        // One byte of room is enough: getxattr fails on a longer value, so only exactly "1" counts
        // as a mark.
        return ::getxattr(nameOf(path).c_str(), attribute, &value, 1) == 1 && value == '1';
    } catch (...) {
        return false;
    }
}

} // namespace

void markUnfinished(const std::wstring& path) noexcept
{
    mark(path, unfinishedMark);
}

void markFinished(const std::wstring& path) noexcept
{
    try {
        ::removexattr(nameOf(path).c_str(), unfinishedMark);
    } catch (...) {
    }
}

bool isUnfinished(const std::wstring& path) noexcept
{
    return isMarked(path, unfinishedMark);
}

void markWorkFolder(const std::wstring& path) noexcept
{
    mark(path, workFolderMark);
}

bool isWorkFolder(const std::wstring& path) noexcept
{
    return isMarked(path, workFolderMark);
}

} // namespace Kiv::DataIO::JobMarks
