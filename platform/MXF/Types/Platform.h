#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace MXF::SDK::Platform {

/// Takes one UTF-8 sequence off the front of `text`, which must not be empty. Of a malformed, overlong or
/// truncated sequence, or one that encodes a surrogate, it takes one byte and gives nothing.
std::optional<char32_t> takeCodePoint(std::string_view& text);

/// Appends the UTF-8 form of a character; appends nothing and gives false for a surrogate or a value beyond Unicode.
bool appendUtf8(std::string& text, char32_t codePoint);

/// Conversions between UTF-8 and wide text that put U+FFFD for whatever is malformed.
std::wstring stringToWstring(std::string_view text);
std::string wstringToString(std::wstring_view text);

/// Paths are UTF-8 in the file system whatever the locale, which `std::filesystem` would apply to wide text and which
/// is "C" in most hosts. Build and read a path only through these, never from or as a wide string.
std::filesystem::path pathOf(std::wstring_view path);
std::wstring widePath(const std::filesystem::path& path);

/// Whether the environment variable is set; if so, `value` receives it.
bool getenv(const char* name, std::wstring& value);

} // namespace MXF::SDK::Platform
