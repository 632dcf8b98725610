/*
 * Turns the finished track files into an IMF package: it builds one composition with one segment,
 * in which each track file has a sequence of its own, adds an output profile list, and lets the
 * packager write the documents. The paths come from the assets reported to the track callbacks, so
 * the tracks must have finished first. Whatever the outcome, the files are recorded with the job
 * on the way out, but they are marked as finished only if the whole package was written.
 */
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Kiv/Basic/ScopeExit.h"
#include "Kiv/DataIO/JobMarks.h"
#include "MediaAssets/UserProductInfoImpl.h"
#include "Model/AssetInfo.h"
#include "Processors/IMF/IMFTargetProcessorImpl.h"
#include "Utilities/QVPathUtils.h"
#include "platform/IMF/Delivery/IMFPackager.h"

namespace Vantrel::Processors::IMF {
namespace {

namespace SDK = ::IMF::SDK;
using Utilities::QVPathUtils;
namespace CPL = SDK::Metadata::CPL;
using SDK::Core::IMFSDKPtr;
using SDK::Core::makeIMFSDKPtr;

constexpr wchar_t demoIssuer[] = L"IMFTargetProcessor demo issuer";
constexpr wchar_t demoContentTitle[] = L"IMFTargetProcessor demo content title";
constexpr wchar_t demoPresetMacroName[] = L"IMFTargetProcessor demo PresetMacro name";
constexpr wchar_t demoPresetMacroValue[] = L"IMFTargetProcessor demo PresetMacro value";

struct SequenceKind {
    TrackInfo::TrackType type;
    CPL::SequenceType sequenceType;
};

// A compound track counts as an image sequence, like a picture track.
constexpr SequenceKind sequenceKinds[] = {
    {TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, CPL::MAIN_IMAGE},
    {TrackInfo::ASSETINFO_TRACKTYPE_SOUND, CPL::MAIN_AUDIO},
    {TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND, CPL::MAIN_IMAGE},
    {TrackInfo::ASSETINFO_TRACKTYPE_DATA, CPL::ANCILLARY_DATA},
};

CPL::SequenceType translateEssenceKind(TrackInfo::TrackType type)
{
    for (const SequenceKind& kind : sequenceKinds) {
        if (kind.type == type)
            return kind.sequenceType;
    }
    KIV_THROW(InvalidFormat,
              L"Unexpected/unsupported '" << Kiv::Basic::enumToWString(type) << L"' track kind for IMF.");
}

using TrackFileList = std::vector<std::pair<std::wstring, TrackInfo::TrackType>>;

// Goes by the paths that each track's callback asset holds, not by the planned names. A track with
// two paths gives two entries of the same type, and one without paths gives none.
TrackFileList trackFilesOf(const std::vector<IMFTargetProcessor::Impl::EssenceTrackData>& entries)
{
    TrackFileList files;
    for (const IMFTargetProcessor::Impl::EssenceTrackData& entry : entries) {
        const FileBasedAsset& asset = entry.m_assetCallback.asset();
        for (std::size_t index = 0; index < asset.mediaFilePathsCount(); ++index)
            files.emplace_back(asset.mediaFilePath(index), entry.m_trackType);
    }
    return files;
}

IMFSDKPtr<CPL::CompositionTimecode> compositionTimecodeOf(const MXF::SDK::Utils::TimeCode& start)
{
    // The start is passed as a frame count: 01:00:00:00 at 25 frames per second, without drop
    // frame, is frame 90000.
    return makeIMFSDKPtr<CPL::CompositionTimecode>(start.dropFrame(), static_cast<std::uint8_t>(start.frameRate()),
                                                   start.toFrameCounter());
}

} // namespace

void IMFTargetProcessor::Impl::packageIMFDeliverable(CreatedFiles& created)
{
    const TrackFileList trackFiles = trackFilesOf(m_essenceTrackData);
    const SDK::Types::UserText issuer(demoIssuer);
    const SDK::Types::UserText creator(m_userProductInfo->getImpl().getProductName());

    // The track files are finished, but the package is not until its documents are.
    std::vector<std::wstring> packageFiles;
    // Recorded before the packager is constructed, so that the job knows of the track files even
    // if that throws.
    for (const auto& [path, trackType] : trackFiles) {
        packageFiles.push_back(QVPathUtils::decodeIfFileURL(path));
        created.addFile(packageFiles.back());
    }
    bool isPackaged = false;

    // Has to be declared ahead of the scope exit below, which still asks it for the written files
    // while the function unwinds; locals are destroyed in reverse order.
    SDK::Delivery::IMFPackager packager(m_outputPath, creator, issuer);
    // Only the documents that the packager opened are the job's: one that it could not open, as a stray file that
    // some program holds, was left as it was. One that it opened over a file that was there is noted as the host's.
    const Kiv::Basic::ScopeExit listWrittenFiles([&] {
        for (const SDK::Delivery::IMFPackager::WrittenFile& document : packager.writtenFiles()) {
            created.opening(document.path, document.replacedAFile);
            packageFiles.push_back(document.path);
        }
        for (const std::wstring& path : packageFiles) {
            created.addFile(path);
            // After a failure the track files keep their unfinished mark, by which the constructor
            // of a later job's IMFTargetProcessor can tell that it may replace them.
            if (isPackaged) {
                created.finished(path);
                Kiv::DataIO::JobMarks::markFinished(path);
            }
        }
    });
    // Issuer, creator and issue date are read back from the asset map, so that the package
    // documents agree with it.
    const SDK::Metadata::AM::AssetMap& assetMap = packager.assetMap();
    auto package = makeIMFSDKPtr<SDK::Delivery::InteroperableMasterPackage>(assetMap.issuer(), assetMap.creator());

    const MXF::SDK::Templates::Rational32 editRate = AssetInfoHandler::computeEditRate(*m_assetInfo);
    auto composition = makeIMFSDKPtr<CPL::CompositionPlaylist>(
        assetMap.issueDate(), SDK::Types::UserText(demoContentTitle),
        SDK::Types::Rational(editRate.numerator(), editRate.denominator()), CPL::APPLICATION_2E_ST_2067_21_2016);
    // A composition timecode needs a rate; an undefined start timecode has none.
    if (m_assetInfo->m_startTimecode.isDefined() && m_assetInfo->m_startTimecode.frameRate() != 0)
        composition->setCompositionTimecode(compositionTimecodeOf(m_assetInfo->m_startTimecode));

    auto segment = makeIMFSDKPtr<CPL::Segment>();
    composition->appendSegment(segment);
    for (const auto& [path, trackType] : trackFiles) {
        // Throws for a track type that the table lacks; the scope exit then still lists the files,
        // as unfinished. The new UUID keeps each sequence apart from the others, also from those
        // of the same type.
        auto sequence = makeIMFSDKPtr<CPL::Sequence>(translateEssenceKind(trackType), SDK::Types::UUID::createUnique());
        segment->appendSequence(sequence);
        sequence->appendResource(packager.registerTrackFileResource(QVPathUtils::decodeIfFileURL(path)));
    }
    package->appendCompositionPlaylist(composition);

    // Refers to the composition by its id, so the composition has to exist by now.
    auto outputProfileList =
        makeIMFSDKPtr<SDK::Metadata::OPL::OutputProfileList>(assetMap.issueDate(), composition->id());
    outputProfileList->setIssuer(issuer);
    outputProfileList->setCreator(creator);
    outputProfileList->appendMacro(
        makeIMFSDKPtr<SDK::Metadata::OPL::PresetMacro>(demoPresetMacroName, demoPresetMacroValue));
    package->setOutputProfileList(outputProfileList);

    packager.appendInteroperableMasterPackage(package);
    const SDK::Delivery::IMFDeliveryReference delivery = packager.packageDelivery();
    // Set only after the packager has returned: an exception from any step above leaves it false.
    isPackaged = true;

    // Index 0 is the one composition appended above. The resulting asset names the asset map as
    // its media file, not the track files.
    m_resultingAsset->metaFilePath(delivery.compositionPlaylistPath(0).c_str());
    m_resultingAsset->pushBackMediaFilePath(delivery.assetMapPath().c_str());
    if (m_mediaAssetCallback)
        m_mediaAssetCallback->mediaAssetChanged(*m_resultingAsset);
}

} // namespace Vantrel::Processors::IMF
