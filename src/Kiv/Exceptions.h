#pragma once

#include <string>

// These must be called while an exception is being handled.

namespace Kiv::Exceptions {

/// Rethrows the current exception as one of <Vantrel/Exceptions.h>: the library's own unchanged, those of the MXF, AAF
/// and IMF layers as `MXFException`, `MoravelException` and `IMFException`, and any other as `InvalidState`.
[[noreturn]] void normalizeAndRethrowCurrentException();

/// Rethrows the current exception as `normalizeAndRethrowCurrentException` does, its message led by `file` in quotes
/// unless it names that file already. The platform layers know offsets only, and the checks of a description know no
/// file at all, while a host that reads many files must learn which one failed.
[[noreturn]] void rethrowNamingTheFile(const std::wstring& file);

/// The same, its message led by `lead` unless it holds `unlessItHolds`: for what a file is to the job, as the target
/// presets that a host gave with it.
[[noreturn]] void rethrowLedBy(const std::wstring& lead, const std::wstring& unlessItHolds);

/// The type and the text of the current exception, in one line.
std::wstring describeCurrentException();

/// Logs `prefix` and that line as a warning.
void warnAboutCurrentException(const std::wstring& prefix, bool alsoToStandardError = false);

} // namespace Kiv::Exceptions
