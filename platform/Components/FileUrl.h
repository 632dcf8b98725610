#pragma once

#include <string>
#include <string_view>

namespace Jovix::String {

using CUTF8Char = std::string;
using CUzoWChar = std::wstring;

} // namespace Jovix::String

/// File URLs (RFC 8089) over UTF-8. They need no session and do not depend on the locale.
namespace Jovix::Url {

/// A URL in ASCII that decodes to the same text. One that is no absolute path has no URL of its own: it is written
/// with its slashes escaped too, so that its first component is not taken for a host.
String::CUTF8Char file_EncodeURL(std::wstring_view path);

/// A host other than "localhost" gives "//host/path". What is not a valid escape, and any text that is no file URL,
/// stays as it is.
String::CUzoWChar file_DecodeURL(std::wstring_view url);

/// The text with its escapes decoded, as a relative reference's path is; what is not a valid escape stays as it is.
String::CUzoWChar file_DecodeEscapes(std::wstring_view text);

} // namespace Jovix::Url
