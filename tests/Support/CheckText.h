#pragma once

#include <string>
#include <string_view>
#include <vector>

// A failed check's message is its condition's source text, ": " and its sentence. A host shows messages to its users,
// who cannot read the condition; these find it in what a host is told.

namespace TestSupport {

/// The first piece of `message` that reads as source code rather than as words: a condition ahead of ": " such as
/// "!m_started", "fits && lengthFits", "Sound::isAES3_331(track)" or "analysed", or a type's mangled name such as
/// "St12system_error". Empty where there is none.
std::wstring codeIn(std::wstring_view message);

/// Expects, as a failure of the running test, that `message`, which the library gave a host, holds no code.
void expectNoCode(std::wstring_view message);

/// Every condition of a KIV_ENFORCE or MXF_ENFORCE in the files under `folder`, as the preprocessor spells it in the
/// check's message.
std::vector<std::string> enforcedConditions(const std::string& folder);

} // namespace TestSupport
