#include "Jobs/InputFiles.h"

#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Utilities/QVPathUtils.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

#include <vector>

namespace Vantrel {

namespace {

std::vector<std::wstring> filesOf(const FileBasedAsset& input)
{
    std::vector<std::wstring> files;
    if (input.metaFilePath() && *input.metaFilePath())
        files.emplace_back(input.metaFilePath());
    for (std::size_t index = 0; index < input.mediaFilePathsCount(); ++index)
        files.emplace_back(input.mediaFilePath(index));
    return files;
}

/// Of the files, the one that `path` names, through whatever link; a file URL names the file at its path.
std::optional<std::wstring> fileAt(const std::vector<std::wstring>& files, const std::wstring& path)
{
    const std::wstring written = Utilities::QVPathUtils::decodeIfFileURL(path);
    for (const std::wstring& read : files) {
        if (Kiv::DataIO::FileIO::equivalent(written, Utilities::QVPathUtils::decodeIfFileURL(read)))
            return read;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::wstring> inputFileAt(const JobDefinition& job, const std::wstring& path)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    return input ? fileAt(filesOf(*input), path) : std::nullopt;
}

void refuseWritingTheInput(const JobDefinition& job, const std::wstring& written)
{
    if (const std::optional<std::wstring> read = inputFileAt(job, written))
        KIV_THROW(OperationNotAllowed, L"The target '" << written << L"' is the input '" << *read
                                                       << L"': a job never writes over what it reads.");
}

void refuseWritingTheInput(const MediaSessionInternal& session, const std::wstring& written)
{
    const JobDefinition& job = session.jobDefinition();
    refuseWritingTheInput(job, written);
    const std::optional<std::wstring> read = fileAt(session.filesReadThroughTheInput(), written);
    if (!read)
        return;
    // The input is named by its first file, as the host gave it.
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    const std::vector<std::wstring> inputFiles = input ? filesOf(*input) : std::vector<std::wstring>();
    // A link, or a URL, names the file by another name.
    const std::wstring named = *read == written ? L"" : L" '" + *read + L"',";
    KIV_THROW(OperationNotAllowed, L"The target '" << written << L"' is" << named
                                                   << L" a file that the job reads through its input"
                                                   << (inputFiles.empty() ? L"" : L" '" + inputFiles.front() + L"'")
                                                   << L": a job never writes over what it reads, and nothing is "
                                                      L"written.");
}

} // namespace Vantrel
