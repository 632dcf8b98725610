#pragma once

#include <Vantrel/VolumeInfo.h>

#include <memory>

namespace Vantrel::Ozm {

/// Lists the clips of a folder that a volume plug-in understands, or of one file that a stream plug-in understands,
/// and saves the AAF of each clip into the output folder: the meta file through which a host later opens the clip.
/// Starts no threads; for one thread at a time.
class OzmVolumeInfoExtractor {
public:
    OzmVolumeInfoExtractor(const wchar_t* mediaRootPath, const wchar_t* aafOutputFolder, const wchar_t* aafNamePrefix);
    ~OzmVolumeInfoExtractor();

    /// Each call saves new AAF files. A clip that cannot be described is skipped, and its AAF kept with the extension
    /// ".aaffail" (or ".aafnovideo" for a clip without pictures that the settings leave out).
    VolumeInfo extract();

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Ozm
