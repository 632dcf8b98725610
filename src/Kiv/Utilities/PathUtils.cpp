/*
 * Classifies paths by their text alone, without asking the file system, and rewrites separators in
 * place.
 */
#include "Kiv/Utilities/PathUtils.h"

#include <algorithm>
#include <string_view>

namespace Kiv::Utilities {

namespace {

constexpr std::wstring_view UNC_PREFIX = LR"(\\)";
constexpr std::wstring_view UNCW_PREFIX = LR"(\\?\)";
constexpr std::wstring_view URL_MARKER = L"://";

} // namespace

bool PathUtils::isURL(const wchar_t* path)
{
    return path && std::wstring_view(path).find(URL_MARKER) != std::wstring_view::npos;
}

bool PathUtils::isUNC(const wchar_t* path)
{
    return path && std::wstring_view(path).starts_with(UNC_PREFIX);
}

// Such a path passes isUNC too, so a caller that tells the two apart must test for this form
// first.
bool PathUtils::isUNCW(const wchar_t* path)
{
    return path && std::wstring_view(path).starts_with(UNCW_PREFIX);
}

void PathUtils::makePreferred(std::wstring& path)
{
    if (!isURL(path.c_str()))
        std::replace(path.begin(), path.end(), L'\\', L'/');
}

} // namespace Kiv::Utilities
