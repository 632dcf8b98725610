#pragma once

#include <optional>
#include <string>

namespace Vantrel {

class FileBasedAsset;
class JobDefinition;
class MediaSessionInternal;

/// The input as the host named it, by its first file in quotes, with a space before it; nothing for an input without
/// files.
std::wstring namedInput(const JobDefinition& job);

/// The file of the job's input that `path` names, through whatever link, if it names one: a target that opened it
/// would empty what the job is to read.
std::optional<std::wstring> inputFileAt(const JobDefinition& job, const std::wstring& path);

/// Throws `OperationNotAllowed` where the file that a target is to write is one of the input's.
void refuseWritingTheInput(const JobDefinition& job, const std::wstring& written);

/// The same, and also where it is a file that the job reads through its input, as a source of a composition: a target
/// calls it just before it opens a file to write it, once the input has been described.
void refuseWritingTheInput(const MediaSessionInternal& session, const std::wstring& written);

/// Throws `OperationNotAllowed` where the job edits in place a file of `read`, an asset that the job reads through its
/// input, as a source of a composition: the edit is opened with its session, before the input leads to its sources,
/// which are checked as each is registered and before it is opened.
void refuseEditingWhatIsRead(const JobDefinition& job, const FileBasedAsset& read);

/// Which failures of a job name its input: any, or only those that its bytes caused, as the MXF, AAF, IMF and codec
/// layers raise them and an input that ends before it gives what is needed; a chain's set-up refuses the target too.
enum class InputFailures { Any, OfItsBytes };

/// Rethrows the current exception as one of the library's, its message led by the input's first file in quotes unless
/// it names a file of the input already: the writers' analysers, the decoders and the checks of a chain see units,
/// not the file that they came from, while a host that runs many jobs must learn which input failed. A failure to
/// read or write a file (`IOError`) names its own file, and one of the system's (`OSError`, `BadAlloc`) is the
/// process's, not the input's: they are left as they are, as are those that `which` leaves out. `from`, where the
/// chain can tell, is the one file of an input of several (an atom, a track file) whose units the failure came from:
/// it leads in place of the first, and a message that names it is named. Called while an exception is handled.
[[noreturn]] void rethrowNamingTheInput(const JobDefinition& job, InputFailures which = InputFailures::Any,
                                        const std::wstring& from = {});

} // namespace Vantrel
