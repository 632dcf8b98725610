#pragma once

#include <cstdint>

namespace ConfinedXML {

/// Whether an XML 1.0 document can hold the character, in its text or as a reference. UTF-32, as wchar_t is here.
constexpr bool isDocumentCharacter(wchar_t character)
{
    const auto code = static_cast<std::uint32_t>(character); // NOLINT(bugprone-signed-char-misuse): UTF-32
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

} // namespace ConfinedXML
