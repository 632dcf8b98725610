#pragma once

#include <Vantrel/VolumeInfo.h>

#include <memory>

namespace Vantrel::OzmFI {

/// Lists the clip of one media file that a file-import container handler takes, and writes the clip-reference file
/// through which a job later names that clip. A folder is refused. For one thread at a time.
class OzmFIVolumeInfoExtractor {
public:
    /// The file-name prefix comes before the local time of each extraction.
    OzmFIVolumeInfoExtractor(const wchar_t* mediaRootPath, const wchar_t* outputFolder, const wchar_t* namePrefix);
    ~OzmFIVolumeInfoExtractor();

    /// Each call writes a new file; a file that no handler takes gives a volume without clips and writes none.
    VolumeInfo extract();

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::OzmFI
