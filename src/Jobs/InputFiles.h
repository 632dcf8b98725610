#pragma once

#include <optional>
#include <string>

namespace Vantrel {

class JobDefinition;

/// The file of the job's input that `path` names, through whatever link, if it names one: a target that opened it
/// would empty what the job is to read.
std::optional<std::wstring> inputFileAt(const JobDefinition& job, const std::wstring& path);

/// Throws `OperationNotAllowed` where the file that a target is to write is one of the input's.
void refuseWritingTheInput(const JobDefinition& job, const std::wstring& written);

} // namespace Vantrel
