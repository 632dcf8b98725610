#pragma once

#include <string>

namespace Vantrel::Utilities {

/// Tells local paths from URLs and converts between them. Bad input never throws; null counts as empty.
class QVPathUtils {
public:
    QVPathUtils() = delete;

    static constexpr wchar_t SYSTEM_PREFERRED_SEPARATOR = L'/';

    static bool isSeparator(wchar_t character) { return character == SYSTEM_PREFERRED_SEPARATOR; }

    /// True for a URL too.
    static bool isAbsolute(const wchar_t* path);

    /// Completes a path against the working directory, keeping "." and "..". An empty path stays empty.
    static void makeAbsolute(std::wstring& path);

    /// Both ignore case.
    static bool isFileURL(const wchar_t* text);
    static bool isFTPURL(const wchar_t* text);

    /// A "file://" URL in ASCII, which `decodeFileURL` turns back into the path, in preferred form.
    static std::wstring encodeFileURL(const wchar_t* path);
    static std::wstring decodeFileURL(const wchar_t* url);

    /// The path that a file URL names; any other text as it is.
    static std::wstring decodeIfFileURL(const std::wstring& location);

    /// "<prefix>_dd-mm-YYYY_HH-MM-SS-ffffff<extension>" at the local time of the call, to the microsecond.
    static std::wstring localTimeFileName(const std::wstring& prefix, const wchar_t* extension);

    /// Percent-encodes a URL for the transfer library; a text that it rejects comes back unchanged.
    static std::string encodeURL(const std::string& url);
};

} // namespace Vantrel::Utilities
