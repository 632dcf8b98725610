// The target processor as the chain sees it before it runs: its asset, its device and its input.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "DataIO/Network/URLParsing.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/PathUtils.h"
#include "Model/AssetInfo.h"
#include "Processors/Op1a/Target/TargetSink.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/Writing/Creator.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"

#include <Vantrel/Features.h>

#include <algorithm>

namespace Vantrel::Processors::Op1a {

using Utilities::QVPathUtils;
namespace URLParsing = DataIO::URLParsing;

namespace {

void replaceMediaFilePath(FileBasedAsset& asset, const std::wstring& path)
{
    // The paths are cleared first because the push appends, and the target must keep exactly one
    // path.
    asset.clearMediaFilePaths();
    asset.pushBackMediaFilePath(path.c_str());
}

// Accepts only an FTP URL for a file in the root folder whose name, without extension, has at most
// 32 characters. The tests build on each other: the path is parsed only once the URL is known to
// be FTP, and the name is cut out only once there is a single slash.
void checkNexioURL(const wchar_t* url)
{
    constexpr std::size_t longestName = 32;
    KIV_REQUIRE(QVPathUtils::isFTPURL(url), OperationNotAllowed,
                L"Expecting an FTP path as target asset media file path for Nexio target device. Received '"
                    << URLParsing::withoutCredentials(url)
                    << L"' instead: a Nexio server takes its files over FTP, so give the target an ftp:// URL.");

    const std::wstring path = URLParsing::parseUrl(url).m_path;
    // The slash that begins the path is the one allowed: `/CLIP01.mxf` passes, `/news/CLIP01.mxf`
    // has two and is refused.
    KIV_REQUIRE(std::ranges::count(path, L'/') == 1, OperationNotAllowed,
                L"Expecting the target path provided for the Nexio target device to write the MXF file in the FTP root "
                L"folder. Received '"
                    << path << L"' instead.");

    // Drops the extension, then the leading slash: `/CLIP01.mxf` becomes `CLIP01`, 6 characters.
    // Without a dot `rfind` gives `npos`, and the whole name counts.
    const std::wstring stem = path.substr(0, path.rfind(L'.')).substr(1);
    KIV_REQUIRE(stem.size() <= longestName, OperationNotAllowed,
                L"Cannot write the operation result to the requested target FTP url for a Nexio server, as it exceeds "
                L"32 characters. Received '"
                    << path << L"'.");
}

} // namespace

// Checks the target, then creates its sink. The asset is kept as a copy of its own, whose path can
// be rewritten without touching the caller's.
MXFTargetProcessor::MXFTargetProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                       AssetInfo_const_ptr assetInfo, const FileBasedAsset& targetAsset)
    : PullTargetProcessor(session), VantrelObjectHelper(name), m_targetAsset(targetAsset),
      m_assetInfo(std::move(assetInfo)), m_preloadControl(name, false)
{
    KIV_ENFORCE(m_assetInfo != nullptr, InvalidState,
                L"Cannot construct MXFTargetProcessor with a null AssetInfoHandler");
    if (m_targetAsset.mediaFilePathsCount() != 1)
        KIV_THROW(InvalidValue, L"An OP1a target is one file, and the target names "
                                    << m_targetAsset.mediaFilePathsCount()
                                    << L" media files: give it the file's path as its one media file path.");
    KIV_ENFORCE(m_targetAsset.assetKind() == FileBasedAsset::SINGLE_ITEM_MXF_MEDIA_ASSET, InvalidValue,
                L"MXFTargetProcessor can only be used to create Op1a media assets.");

    // Decoded so that a file URL and a plain path are treated alike in the local checks below.
    const std::wstring targetPath = QVPathUtils::decodeIfFileURL(m_targetAsset.mediaFilePath(0));
    const bool isLocal = !QVPathUtils::isFTPURL(targetPath.c_str());
    // Both calls have to precede the sink: a target that is also an input must be refused before
    // anything is opened for writing. FTP targets take no part in this bookkeeping.
    if (isLocal) {
        // The job's input asset names only some of the files that it reads: a composition names its sources.
        refuseWritingTheInput(session, targetPath);
        session.createdFiles().opening(targetPath);
    }
    m_sink = std::make_unique<TargetSink>(m_targetAsset, *m_assetInfo);
    // Recorded only after the sink exists. If making it throws, the file is not listed as one that
    // this job created.
    if (isLocal) {
        m_createdFile = targetPath;
        session.createdFiles().addFile(targetPath);
    }

    const wchar_t* path = m_targetAsset.mediaFilePath(0);
    // Paths that are URLs already, FTP ones included, stay as they are. The encoded string is
    // complete before the old path is cleared.
    if (Utilities::isFeatureActive(Utilities::Features::UNIFORM_MEDIA_LOCATORS) &&
        !Kiv::Utilities::PathUtils::isURL(path))
        replaceMediaFilePath(m_targetAsset, QVPathUtils::encodeFileURL(path));

    VANTREL_LOG_DEBUG(L"Constructing MXFTargetProcessor...");
    KIV_ENFORCE(m_assetInfo->m_startTimecode.isDefined(), InvalidValue,
                L"The start timecode must be defined when setting up the MXFTargetProcessor.");
    // One slot for each track of the asset, null until a source is registered. The accessors index
    // it without resizing.
    m_trackSources.resize(m_assetInfo->m_tracks.size());
}

MXFTargetProcessor::~MXFTargetProcessor() = default;

void MXFTargetProcessor::setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters& parameters)
{
    using PresetsAndOverrides::DeviceType;
    if (parameters.m_deviceType != DeviceType::NEXIO)
        Kiv::Basic::EnumToStringInvalidValue<DeviceType>::invalid_wstring(parameters.m_deviceType);

    // Checked before the members are set, so a refused URL does not leave the processor marked as
    // a Nexio target. The flag has the same effect as giving the CLOSED_METADATA template.
    checkNexioURL(m_targetAsset.mediaFilePath(0));
    m_nexioTarget = true;
    m_constraintFlags.m_closedMetadata = true;
}

IMediaAsset_ptr MXFTargetProcessor::resultingAsset() const
{
    // Changes a copy, because `m_targetAsset` must keep the path that is written to. Repeated
    // calls therefore add the folder once each time: `/CLIP01.mxf` always comes out as
    // `/MXF/CLIP01.mxf`.
    const auto asset = Core::makeShared<FileBasedAsset>(m_targetAsset);
    if (m_nexioTarget) {
        // The server files what it receives in a folder of its own.
        URLParsing::ParsedUrl url = URLParsing::parseUrl(asset->mediaFilePath(0));
        url.m_path.insert(0, L"/MXF");
        replaceMediaFilePath(*asset, KIV_TEXT(url));
    }
    return asset;
}

void MXFTargetProcessor::refresh(std::size_t, EssenceTrackInfo_const_ptr)
{
    KIV_THROW(OperationNotAllowed, L"MXFTargetProcessor doesn't support refresh opration.");
}

void MXFTargetProcessor::registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    checkInputTrackIndex(trackIndex);
    // The wrappers of all tracks are given the same `m_trackTaken`. A null source empties the slot
    // instead of being wrapped.
    m_trackSources[trackIndex] =
        source ? std::make_shared<IntrospectionSource>(std::move(source), trackIndex, m_trackTaken) : nullptr;
}

DataIO::ElementUnitSource_ptr MXFTargetProcessor::inputTrackSource(std::size_t trackIndex)
{
    checkInputTrackIndex(trackIndex);
    const IntrospectionSource_ptr& source = m_trackSources[trackIndex];
    // Gives out the wrapped source and not the wrapper, which `getTrackSource` returns. Null if
    // none is registered.
    return source ? source->internalSource() : nullptr;
}

EssenceTrackInfo_const_ptr MXFTargetProcessor::trackInfo(std::size_t trackIndex) const
{
    // Input indices are held against `trackCount()`, then against the asset's tracks in
    // `getTrackInfo`; an index has to pass both.
    checkInputTrackIndex(trackIndex);
    return getTrackInfo(trackIndex);
}

std::size_t MXFTargetProcessor::getTrackCount() const
{
    return m_assetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr MXFTargetProcessor::getTrackInfo(std::size_t trackIndex) const
{
    checkAssetTrackIndex(trackIndex);
    return m_assetInfo->m_tracks[trackIndex];
}

IntrospectionSource_ptr MXFTargetProcessor::getTrackSource(std::size_t trackIndex) const
{
    checkAssetTrackIndex(trackIndex);
    // The asset's track count is a valid bound here because the constructor sized `m_trackSources`
    // by it.
    return m_trackSources[trackIndex];
}

void MXFTargetProcessor::checkInputTrackIndex(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
}

void MXFTargetProcessor::checkAssetTrackIndex(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < getTrackCount(), IndexOutOfBounds, L"trackIndex is larger than the available tracks.");
}

MXFTargetProcessor::PartitionMetadata& MXFTargetProcessor::metadata() const
{
    // Requires that `m_opBuilder` has been set; there is no test for null.
    return m_opBuilder->metadata();
}

} // namespace Vantrel::Processors::Op1a
