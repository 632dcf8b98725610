#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Between file paths and the texts of network locators.
namespace Moravel14::Zuvo::Generic::PathUtils {

enum class LocatorFormat {
    Unknown = 0,   ///< A relative path, or a URL of another scheme.
    LocalURL = 1,  ///< "file:///folder/name"
    UNCURL = 2,    ///< "file://host/share/name"
    UNCPath = 3,   ///< "//host/share/name", or the same with backslashes
    LocalPath = 4, ///< "/folder/name" or "C:\folder\name"
};

LocatorFormat netLocatorFormat(std::wstring_view locator);

constexpr bool isUNC(LocatorFormat format)
{
    return format == LocatorFormat::UNCURL || format == LocatorFormat::UNCPath;
}

/// Whether it holds only characters that RFC 3986 allows, and only whole escapes.
bool validateURICharacters(std::wstring_view uri);

/// Escapes what `validateURICharacters` objects to.
std::wstring fixInvalidURICharacters(std::wstring_view uri);

/// A URL is decoded, a path stays as it is. Throws `OperationNotAllowed` for `LocatorFormat::Unknown`, and for a path
/// that would hold a zero character.
std::wstring convertToFilepath(std::wstring_view locator);

/// The path that a relative reference (RFC 3986) names from the folder of the file that holds it, its escapes
/// decoded: "media/A1.mxf", "./A1.mxf", "../media/A1%20take.mxf", or the same after "file:" without an authority, as
/// some writers give it. Nothing for any other locator, or without a folder.
std::optional<std::wstring> resolveRelativeLocator(std::wstring_view locator, std::wstring_view folder);

/// A relative path is taken from the working directory, and a URL stays one. Throws `OperationNotAllowed` if it is
/// empty.
std::wstring convertToURL(std::wstring_view path);

} // namespace Moravel14::Zuvo::Generic::PathUtils
