#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IEssenceInfo.h>
#include <Vantrel/IMediaAssetDescription.h>
#include <Vantrel/IVolumeInfo.h>
#include <Vantrel/Types.h>

#include <memory>

class IUnknown;

namespace Vantrel {

class IEventNotifier;
class IInFileEditTargetAsset;
class MediaSession;

/// Describes media without converting it. The calls block; an object serves one thread at a time.
///
/// With `checkOnly` a description that contradicts itself throws `InvalidFormat`; without, it is repaired.
class VANTREL_API MetadataExtractor : public Core::PublicAllocation {
public:
    MetadataExtractor();
    ~MetadataExtractor();

    /// The notifier is not owned. It hears of warnings, and of every interval (in milliseconds) spent waiting.
    void setEventNotifier(IEventNotifier* notifier, Core::Int64 hangDetectionInterval);

    /// The session's input in plain names, narrowed to the job's cut and with its overrides applied.
    IEssenceInfo_ptr extract(MediaSession& session, bool checkOnly);

    /// The same in the detail that is needed to decode the essence. The session must outlive the description.
    IMediaAssetDescription_ptr extractBitStreamInformation(MediaSession& session, bool checkOnly);

    /// The master clip of an AAF file, given as an `IAAFFile` or by its path, as the file itself describes it.
    IMediaAssetDescription_ptr extractBitStreamInformation(IUnknown* aafFile, bool checkOnly);
    IMediaAssetDescription_ptr extractBitStreamInformation(const wchar_t* aafPath, bool checkOnly);

    /// The file that an in-file edit would overwrite, as the job would see it; opens it if need be. The asset must be
    /// one that `JobDefinition` made, and must outlive the description.
    IMediaAssetDescription_ptr extractBitStreamInformation(IInFileEditTargetAsset& asset);

    /// The clip of one media file that a registered file-import container handler takes, with the clip reference
    /// through which a job names it written to `outputFolder` as "<prefix>_<dd-mm-YYYY_HH-MM-SS-ffffff>.ozmfi", local
    /// time. The volume is named "Unknown"; it has no clip, and no file is written, when no handler takes the file.
    /// A folder is refused with `NotImplemented`.
    IVolumeInfo_ptr extractOzmFIVolumeInfo(const wchar_t* mediaFile, const wchar_t* outputFolder,
                                           const wchar_t* namePrefix);

    /// The clips of a folder that a registered volume plug-in takes, or of one file that a stream plug-in takes (a
    /// volume named "Unknown"), in the order of their start timecodes. Each clip's AAF, the meta file through which a
    /// job names it, is saved to `aafOutputFolder` as "<prefix>_<dd-mm-YYYY_HH-MM-SS-ffffff>.aaf", local time; the
    /// folder is made if need be. The result is a `VolumeInfo`.
    IVolumeInfo_ptr extractOzmVolumeInfo(const wchar_t* mediaRootPath, const wchar_t* aafOutputFolder,
                                         const wchar_t* aafNamePrefix);

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
