#pragma once

#include <string>

namespace Kiv::Utilities {

/// Tells kinds of path apart. Paths with backslashes turn up in documents that were written on other systems.
struct PathUtils {
    /// Whether the text contains "://". Like the other tests, false for a null pointer.
    static bool isURL(const wchar_t* path);
    /// Whether the path begins with two backslashes.
    static bool isUNC(const wchar_t* path);
    /// Whether the path begins with the long-form prefix: two backslashes, a question mark and a backslash.
    static bool isUNCW(const wchar_t* path);

    /// Turns backslashes into slashes, except in a URL.
    static void makePreferred(std::wstring& path);
    /// Gives a path its long form, which on POSIX is the path itself.
    static void makeUNCW(std::wstring& /*path*/, bool /*force*/) {}
};

} // namespace Kiv::Utilities
