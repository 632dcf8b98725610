#include "Jobs/InputFiles.h"

#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"

#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/JobDefinition.h>

namespace Vantrel {

std::optional<std::wstring> inputFileAt(const JobDefinition& job, const std::wstring& path)
{
    const auto* const input = dynamic_cast<const FileBasedAsset*>(job.inputAsset());
    if (!input)
        return std::nullopt;
    std::vector<std::wstring> files{input->metaFilePath()};
    for (std::size_t index = 0; index < input->mediaFilePathsCount(); ++index)
        files.emplace_back(input->mediaFilePath(index));
    for (const std::wstring& read : files) {
        if (Kiv::DataIO::FileIO::equivalent(path, read))
            return read;
    }
    return std::nullopt;
}

void refuseWritingTheInput(const JobDefinition& job, const std::wstring& written)
{
    if (const std::optional<std::wstring> read = inputFileAt(job, written))
        KIV_THROW(OperationNotAllowed, L"The target '" << written << L"' is the input '" << *read
                                                       << L"': a job never writes over what it reads.");
}

} // namespace Vantrel
