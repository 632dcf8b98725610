#include "Ozm/OzmVolumeInfoExtractor.h"

#include "AAF/AAFAssetInfoExtractor.h"
#include "Core/TimeUtils.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "Model/AssetInfo.h"
#include "Model/EssenceTrackInfo.h"
#include "Ozm/OzmMediaSession.h"
#include "Ozm/OzmUtilities.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"
#include "platform/Components/JovixHost.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

namespace Vantrel::Ozm {

using MXF::SDK::Types::UMID32;
namespace FileIO = Kiv::DataIO::FileIO;

namespace {

struct AAFClipInfo {
    std::wstring aafPath;
    std::wstring clipName;
    UMID32 masterMobID;
    Rational32 editRate{0, 1};
    std::uint64_t startFrames = 0;
    std::int64_t duration = -1;
    AAFTimeStamp creationTime{};
    MXF::SDK::Utils::TimeCode startTimecode;
};

bool operator<(const AAFClipInfo& lhs, const AAFClipInfo& rhs)
{
    const auto key = [](const AAFClipInfo& clip) {
        const AAFTimeStamp& time = clip.creationTime;
        return std::tuple(clip.startFrames, time.year, time.month, time.day, time.hour, time.minute, time.second,
                          time.fraction);
    };
    return key(lhs) < key(rhs);
}

std::wstring withExtension(const std::wstring& path, const wchar_t* extension)
{
    using namespace MXF::SDK::Platform;
    return widePath(pathOf(path).replace_extension(pathOf(extension)));
}

/// What the first readable master mob of the AAF says of the clip; false without one.
bool getAAFMasterMobInfo(IAAFFile& file, AAFClipInfo& clip)
{
    UzoPtr<IAAFHeader> header;
    UzoPtr<IEnumAAFMobs> mobs;
    if (file.GetHeader(header.outArg()) < 0 || !header || header->GetMobs(kAAFMasterMob, mobs.outArg()) < 0 || !mobs)
        return false;
    UzoPtr<IAAFMob> mob;
    while (mobs->NextOne(mob.outArg()) >= 0 && mob) {
        std::uint32_t bytes = 0;
        if (mob->GetNameBufLen(&bytes) < 0)
            continue;
        std::u16string name(bytes / sizeof(char16_t) + 1, u'\0');
        if (mob->GetName(name.data(), static_cast<std::uint32_t>(name.size() * sizeof(char16_t))) >= 0)
            name.resize(std::char_traits<char16_t>::length(name.c_str()));
        else
            name.clear();
        AAFMobID id{};
        if (mob->GetMobID(&id) < 0)
            continue;
        // A name that is no valid text counts as none: the clip is then named after its media file.
        clip.clipName = Kiv::Utilities::StringHelper::utf16ToWString(name);
        clip.masterMobID = OzmUtilities::AAFMobIdToUMID32(id);
        AAFTimeStamp created{};
        if (mob->GetCreateTime(&created) >= 0)
            clip.creationTime = created;
        return true;
    }
    return false;
}

} // namespace

class OzmVolumeInfoExtractor::Impl {
public:
    Impl(std::wstring mediaRootPath, std::wstring aafOutputFolder, std::wstring aafNamePrefix)
        : m_mediaRootPath(std::move(mediaRootPath)), m_aafOutputFolder(std::move(aafOutputFolder)),
          m_aafNamePrefix(std::move(aafNamePrefix))
    {
    }

    VolumeInfo extract();

private:
    VolumeInfo extractFile();
    VolumeInfo extractVolume();
    bool getClipInfo(IVoskClip& clip, AAFClipInfo& record);
    bool describeSavedClip(IAAFFile& file, AAFClipInfo& record);
    bool getAssetInfoForClip(AAFClipInfo& record, bool& hasVideo);
    static ClipInfo clipInfoOf(const AAFClipInfo& record);

    const std::wstring m_mediaRootPath;
    const std::wstring m_aafOutputFolder;
    const std::wstring m_aafNamePrefix;
};

VolumeInfo OzmVolumeInfoExtractor::Impl::extract()
{
    KIV_ENFORCE(!m_aafOutputFolder.empty(), OperationNotAllowed, L"Path for AAF output is empty.");
    if (FileIO::exists(m_aafOutputFolder)) {
        if (!FileIO::is_directory(m_aafOutputFolder))
            KIV_THROW(OperationNotAllowed, L"Path provided as AAF output folder is a path to file.");
    } else {
        FileIO::create_directories(m_aafOutputFolder);
    }
    KIV_ENFORCE(!m_mediaRootPath.empty(), OperationNotAllowed, L"Path for volume root folder or file is empty.");
    if (!FileIO::exists(m_mediaRootPath))
        KIV_THROW(IOError, L"The Volume root folder or file specified does not exist: '" << m_mediaRootPath << L"'.");
    const bool mediaRootPathIsEmpty = FileIO::is_empty(m_mediaRootPath);
    KIV_ENFORCE(!mediaRootPathIsEmpty, IOError, L"Volume root folder or file is empty.");
    return FileIO::is_regular_file(m_mediaRootPath) ? extractFile() : extractVolume();
}

VolumeInfo OzmVolumeInfoExtractor::Impl::extractFile()
{
    const UzoPtr<IVoskClip> ipClip = CJovixHost::FindStreamHandler(m_mediaRootPath.c_str());
    KIV_ENFORCE(ipClip, IOError, L"Could not find stream handler for specified path.");
    VolumeInfo volume;
    volume.setVolumeName(L"Unknown");
    AAFClipInfo record;
    if (getClipInfo(*ipClip, record))
        volume.addClipInfo(clipInfoOf(record));
    else
        VANTREL_LOG_INFO(L"No clip was processed from specified file.");
    return volume;
}

VolumeInfo OzmVolumeInfoExtractor::Impl::extractVolume()
{
    const UzoPtr<IVoskVolume> volumeHandler = CJovixHost::FindVolumeHandler(m_mediaRootPath.c_str());
    KIV_ENFORCE(volumeHandler, IOError, L"Could not find volume handler for specified path.");
    VolumeInfo volume;
    if (const wchar_t* name = volumeHandler->GetVolumeName(); name && *name)
        volume.setVolumeName(name);

    const std::uint32_t count = volumeHandler->GetClipCount();
    std::vector<AAFClipInfo> records;
    for (std::uint32_t index = 0; index < count; ++index) {
        UzoPtr<IVoskClip> clip;
        if (volumeHandler->GetClip(index, clip.outArg()) < 0 || !clip) {
            VANTREL_LOG_INFO(L"Could not find clip handler. Skip getting clip info.");
            continue;
        }
        AAFClipInfo record;
        if (getClipInfo(*clip, record))
            records.push_back(std::move(record));
    }
    std::stable_sort(records.begin(), records.end());
    if (count == 0)
        VANTREL_LOG_INFO(L"No clips were found in specified volume.");
    else if (records.empty())
        VANTREL_LOG_INFO(L"No clips were processed from specified volume.");
    for (const AAFClipInfo& record : records)
        volume.addClipInfo(clipInfoOf(record));
    return volume;
}

ClipInfo OzmVolumeInfoExtractor::Impl::clipInfoOf(const AAFClipInfo& record)
{
    return {
        record.aafPath.c_str(), record.clipName.c_str(), OzmUtilities::UMID32ToMobIDString(record.masterMobID).c_str(),
        record.duration,        record.editRate,         record.startTimecode};
}

bool OzmVolumeInfoExtractor::Impl::getClipInfo(IVoskClip& clip, AAFClipInfo& record)
{
    UzoPtr<IAAFFile> aafFile;
    const bool gotAAF = clip.GetAAF(aafFile.outArg()) >= 0 && aafFile;
    KIV_ENFORCE(gotAAF, IOError, L"Could not get AAF file for parsing it to fill ClipInfo.");
    bool described = false;
    try {
        described = describeSavedClip(*aafFile, record);
    } catch (...) {
        aafFile->Close();
        throw;
    }
    const UzoResult hr = aafFile->Close();
    KIV_ENFORCE(hr == UzoResult_OK, IOError, L"Unable to close the source Jovix AAF");
    return described;
}

bool OzmVolumeInfoExtractor::Impl::describeSavedClip(IAAFFile& file, AAFClipInfo& record)
{
    if (!getAAFMasterMobInfo(file, record)) {
        VANTREL_LOG_INFO(L"Could not get neccessary master mob info from AAF. Skip getting clip info.");
        return false;
    }
    using namespace MXF::SDK::Platform;
    record.aafPath = widePath(pathOf(m_aafOutputFolder) /
                              pathOf(Utilities::QVPathUtils::localTimeFileName(m_aafNamePrefix, L".aaf")));
    const bool saved = CJovixHost::AAF_Save(record.aafPath.c_str(), &file, nullptr, true);
    KIV_ENFORCE(saved, IOError, L"Could not save AAF file to specified path.");

    bool hasVideo = false;
    if (!getAssetInfoForClip(record, hasVideo)) {
        VANTREL_LOG_INFO(L"Could not get asset info from AAF. Skip getting clip info.");
        FileIO::rename(record.aafPath, withExtension(record.aafPath, L".aaffail"));
        return false;
    }
    if (!hasVideo && Utilities::isFeatureActive(Utilities::Features::OZM_DISABLE_CLIPS_WITHOUT_VIDEO)) {
        VANTREL_LOG_WARN(L"Volume does not contain a video track, and will not be linked "
                         L"(OZM_DISABLE_CLIPS_WITHOUT_VIDEO toggle is ON). Extracted aaf will me marked as "
                         L".aafnovideo for further analysis");
        FileIO::rename(record.aafPath, withExtension(record.aafPath, L".aafnovideo"));
        return false;
    }
    return true;
}

bool OzmVolumeInfoExtractor::Impl::getAssetInfoForClip(AAFClipInfo& record, bool& hasVideo)
{
    try {
        JobDefinition job;
        FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET);
        input.metaFilePath(record.aafPath.c_str());
        const OzmMediaSession session(job);
        constexpr bool checkOnly = false;
        const AssetInfo_ptr asset = AAF::AAFAssetInfoExtractor().extract(session, checkOnly);
        if (!asset)
            return false;

        hasVideo = AssetInfoHandler::pictureTracksCount(*asset) != 0;
        record.editRate = AssetInfoHandler::computeEditRate(*asset);
        record.startTimecode = asset->m_startTimecode;
        record.startFrames = static_cast<std::uint64_t>(asset->m_startTimecode.toFrameCounter());
        record.duration = Core::convertSecondsToUnits(asset->m_duration, record.editRate);
        if (record.clipName.empty() && !asset->m_tracks.empty() && asset->m_tracks.front())
            record.clipName =
                MXF::SDK::Platform::widePath(MXF::SDK::Platform::pathOf(asset->m_tracks.front()->m_mediaFile).stem());
        return true;
    } catch (const Exceptions::BaseException& exception) {
        VANTREL_LOG_WARN(L"Exception occurred during extracting asset info for clip '" << record.clipName << L"': "
                                                                                       << exception.what());
    } catch (...) {
        VANTREL_LOG_WARN(L"Unknown exception occurred during extracting asset info for clip '" << record.clipName
                                                                                               << L"'.");
    }
    return false;
}

OzmVolumeInfoExtractor::OzmVolumeInfoExtractor(const wchar_t* mediaRootPath, const wchar_t* aafOutputFolder,
                                               const wchar_t* aafNamePrefix)
    : m_impl(std::make_unique<Impl>(mediaRootPath ? mediaRootPath : L"", aafOutputFolder ? aafOutputFolder : L"",
                                    aafNamePrefix ? aafNamePrefix : L""))
{
}

OzmVolumeInfoExtractor::~OzmVolumeInfoExtractor() = default;

VolumeInfo OzmVolumeInfoExtractor::extract()
{
    return m_impl->extract();
}

} // namespace Vantrel::Ozm
