/*
 * Describes the input of a media session, an AAF file, an in-file edit target or a volume, without
 * running a job on it. For a session, the kind of its input picks an extractor, whose result must
 * have a start timecode and is then adjusted in time and changed by the job's source overrides.
 * AAF files given directly skip those two steps, as they come without a session. The notifier set
 * on the object is handed to the extractor or edit session of each later call, but not to the
 * volume extractors. Exceptions from extraction pass through one normalizing handler before they
 * reach the caller.
 */
#include <Vantrel/MetadataExtractor.h>

#include "AAF/AAFAssetInfoExtractor.h"
#include "AAF/MoravelCommonUtils.h"
#include "Descriptions/EssenceInfo.h"
#include "Descriptions/MediaAssetDescription.h"
#include "EditList/EditListAssetInfoExtractor.h"
#include "Handlers/AssetInfoHandler.h"
#include "IMF/IMFAssetInfoExtractor.h"
#include "Jobs/MediaSessionLogging.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Library/IOFactoryInternal.h"
#include "MediaAssets/IAssetEditSession.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Model/AssetInfo.h"
#include "Model/TrackCast.h"
#include "Op1a/MXFAssetInfoExtractor.h"
#include "OpAtom/MoravelOpAtomAssetInfoExtractor.h"
#include "Ozm/OzmVolumeInfoExtractor.h"
#include "OzmFI/OzmFIAssetInfoExtractor.h"
#include "OzmFI/OzmFIVolumeInfoExtractor.h"
#include "PresetsAndOverrides/DocumentParser.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Wave/WaveAssetInfoExtractor.h"
#include "platform/AAF/Helper.h"

namespace Vantrel {

namespace {

// Throws where the session has no file input, so callers can use the result without a check of
// their own.
AssetKind inputKind(const MediaSessionInternal& session)
{
    const std::optional<AssetKind> kind = session.inputAssetKind();
    if (!kind.has_value())
        KIV_THROW(OperationNotAllowed, L"MetadataExtractor requires a FileBasedAsset as input. Set one up by "
                                       L"setupFileBasedInput.");
    return *kind;
}

bool isSequence(const MediaSessionInternal& session)
{
    return inputKind(session) == AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET;
}

/// Describing a sequence leaves the target's choice of format to the chain.
std::unique_ptr<IAssetInfoExtractor> sequenceExtractor()
{
    auto extractor = std::make_unique<EditList::EditListAssetInfoExtractor>();
    extractor->setIgnoreTargetAsset(true);
    return extractor;
}

// Makes a new extractor on each call, so no extractor state carries over from one extraction to
// the next. A kind without a case here ends in InvalidFormat, so a new kind of asset needs its own
// line.
std::unique_ptr<IAssetInfoExtractor> createExtractor(AssetKind kind)
{
    switch (kind) {
    case AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET: return std::make_unique<Op1a::MXFAssetInfoExtractor>();
    case AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<OpAtom::MoravelOpAtomAssetInfoExtractor>();
    case AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<AAF::AAFAssetInfoExtractor>();
    case AssetKind::WAVE_MEDIA_ASSET: return std::make_unique<Wave::WaveAssetInfoExtractor>();
    case AssetKind::OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET: return std::make_unique<OzmFI::OzmFIAssetInfoExtractor>();
    case AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET: return sequenceExtractor();
    case AssetKind::IMF_MEDIA_ASSET: return std::make_unique<IMF::IMFAssetInfoExtractor>();
    default: KIV_THROW(InvalidFormat, L"Unsupported MediaAsset.");
    }
}

// Returns the pointer it was given, so that it can wrap an extract call directly. It throws when
// the start timecode is undefined, before any later step works on the result.
AssetInfo_ptr requireTimecode(AssetInfo_ptr assetInfo)
{
    if (!assetInfo->m_startTimecode.isDefined())
        KIV_THROW(OperationNotAllowed, L"The timecode of source media is not defined.");
    return assetInfo;
}

// Parses the job definition anew on each call. A job without source overrides leaves the asset
// info as it was; the cut passed along is null when the whole input is used.
void applySourceOverrides(AssetInfo& assetInfo, const MediaSessionInternal& session)
{
    PresetsAndOverrides::DocumentParser parser;
    parser.parse(session.jobDefinition());
    if (const auto overrides = parser.sourceOverrides())
        AssetInfoHandler::applySourceOverrides(assetInfo, *overrides, session.inputCut());
}

/// The clips of a sequence may each have an encoding of their own.
void makeEncodingsAbstract(AssetInfo& assetInfo)
{
    for (const EssenceTrackInfo_ptr& track : assetInfo.m_tracks) {
        // A compound track may carry picture and sound at once, so the two tests below are
        // independent: with both present, both encodings become abstract. A track that yields
        // neither is left alone.
        const auto* const compound = dynamic_cast<const CompoundTrackInfo*>(track.get());
        if (const auto picture = compound ? compound->m_pictureInfo : qv_track_cast<PictureTrackInfo>(track))
            picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_ABSTRACT;
        if (const auto sound = compound ? compound->m_soundInfo : qv_track_cast<SoundTrackInfo>(track))
            sound->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_ABSTRACT;
    }
}

// Pairs the asset info with the input it came from. The session is a raw pointer that hands over
// no ownership, and is null for an AAF file that was opened without a session.
IMediaAssetDescription_ptr describe(AssetInfo_const_ptr assetInfo, const IJobInput* session)
{
    const auto description = Core::makeShared<MediaAssetDescription>(std::move(assetInfo));
    description->setMediaSession(session);
    return description;
}

} // namespace

class MetadataExtractor::Impl {
public:
    // Sets the notifier before extracting, since each extractor is new and knows none yet.
    AssetInfo_ptr run(IAssetInfoExtractor& extractor, const MediaSessionInternal& session, bool checkOnly) const
    {
        extractor.setEventNotifier(m_notifier, m_hangDetectionInterval);
        return requireTimecode(extractor.extract(session, checkOnly));
    }

    // Borrowed and never deleted here. It stays in use for later calls until setEventNotifier
    // replaces it, so it has to outlive them; null, the initial value, means that none is set.
    IEventNotifier* m_notifier = nullptr;
    // In milliseconds; passed on together with the notifier.
    Core::Int64 m_hangDetectionInterval = 0;
};

MetadataExtractor::MetadataExtractor() : m_impl(std::make_unique<Impl>())
{
    VANTREL_LOG_INFO(L"MetadataExtractor::MetadataExtractor");
}

MetadataExtractor::~MetadataExtractor() = default;

void MetadataExtractor::setEventNotifier(IEventNotifier* notifier, Core::Int64 hangDetectionInterval)
{
    m_impl->m_notifier = notifier;
    m_impl->m_hangDetectionInterval = hangDetectionInterval;
    VANTREL_LOG_INFO(
        L"IEventNotifier instance has been set to the MetadataExtractor with an hang detection interval of "
        << hangDetectionInterval << L" milliseconds.");
}

// The order counts: times are adjusted on the raw extraction, overrides come next, and the
// encodings of a sequence are made abstract last. The try block encloses the whole body, so a
// session the factory did not make is reported through the same handler as a failed extraction.
IEssenceInfo_ptr MetadataExtractor::extract(MediaSession& mediaSession, bool checkOnly)
try {
    const MediaSessionInternal& session = IOFactoryInternal::internalSession(mediaSession);
    VANTREL_LOG_INFO(L"Extracting essence info from:");
    MediaSessionLogging::logJobDefinition(session.jobDefinition());

    // No cut means that the job takes the input from start to end; three later steps depend on
    // this.
    const bool wholeInput = session.inputCut() == nullptr;
    const std::unique_ptr<IAssetInfoExtractor> extractor = createExtractor(inputKind(session));
    // The cast gives null for the other extractors. With a cut set, the MXF extractor keeps its
    // default handling of the in point.
    if (auto* op1a = dynamic_cast<Op1a::MXFAssetInfoExtractor*>(extractor.get()); op1a && wholeInput)
        op1a->skipWaitingForInPoint();

    const AssetInfo_ptr assetInfo = m_impl->run(*extractor, session, checkOnly);
    AssetInfoHandler::adjustTemporalProperties(*assetInfo, session, wholeInput);
    if (wholeInput) {
        // Without a cut the frame pre-charge is that of the essence itself: a track whose essence
        // has a pre-charge of 2 gets a frame pre-charge of 2. With a cut, the value from the steps
        // above stays.
        for (const EssenceTrackInfo_ptr& track : assetInfo->m_tracks)
            track->m_framePreCharge = track->m_essencePreCharge;
    }
    applySourceOverrides(*assetInfo, session);
    // Comes after the overrides, so an encoding that they set on a sequence is replaced by the
    // abstract one as well.
    if (isSequence(session))
        makeEncodingsAbstract(*assetInfo);
    return Core::makeShared<EssenceInfo>(assetInfo);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Unlike extract, refuses a sequence, never tells the MXF extractor to skip its wait for the in
// point, and leaves the frame pre-charge as extracted.
IMediaAssetDescription_ptr MetadataExtractor::extractBitStreamInformation(MediaSession& mediaSession, bool checkOnly)
try {
    const MediaSessionInternal& session = IOFactoryInternal::internalSession(mediaSession);
    VANTREL_LOG_INFO(L"Extracting MediaAssetDescription from:");
    MediaSessionLogging::logJobDefinition(session.jobDefinition());
    if (isSequence(session))
        KIV_THROW(OperationNotAllowed,
                  L"Cannot extract MediaAssetDescription from a SIMPLE_SEQUENCE_AAF_MEDIA_ASSET kind "
                  L"input. A composition is described by extract, as essence information.");

    const AssetInfo_ptr assetInfo = m_impl->run(*createExtractor(inputKind(session)), session, checkOnly);
    // The last argument is false even when the session has no cut, where extract passes true.
    AssetInfoHandler::adjustTemporalProperties(*assetInfo, session, false);
    applySourceOverrides(*assetInfo, session);
    return describe(assetInfo, &session);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Works on an AAF file the caller already has open. There is no job, so no overrides or time
// adjustments apply, but the start timecode is still required.
IMediaAssetDescription_ptr MetadataExtractor::extractBitStreamInformation(IUnknown* aafFile, bool checkOnly)
try {
    VANTREL_LOG_INFO(L"Extracting MediaAssetDescription from IAAFFile.");
    AAF::AAFAssetInfoExtractor extractor;
    extractor.setEventNotifier(m_impl->m_notifier, m_impl->m_hangDetectionInterval);
    return describe(requireTimecode(extractor.extract(aafFile, checkOnly)), nullptr);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

IMediaAssetDescription_ptr MetadataExtractor::extractBitStreamInformation(const wchar_t* aafPath, bool checkOnly)
try {
    // Checked before the path goes into the log line, which streams it as text.
    if (aafPath == nullptr)
        KIV_THROW(InvalidValue, L"No AAF file given.");
    VANTREL_LOG_INFO(L"Extracting MediaAssetDescription from AAF file '" << aafPath << L"'.");
    // Owns the opened container until the function returns, so it stays open while the extractor
    // reads from it and the description is built.
    const std::unique_ptr<Moravel14::Zuvo::Generic::ContainerIF> container =
        Moravel14::Zuvo::Generic::CreateHelper(Moravel14::Zuvo::Generic::ContainerIF::TYPE_AAF).OpenContainer(aafPath);
    if (!container)
        AAF::failToOpenContainer(aafPath, Moravel14::Zuvo::Generic::ContainerIF::TYPE_AAF);
    AAF::AAFAssetInfoExtractor extractor;
    extractor.setEventNotifier(m_impl->m_notifier, m_impl->m_hangDetectionInterval);
    return describe(requireTimecode(extractor.extract(*container, checkOnly)), nullptr);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Describes the asset info that the edit session holds, as it stands: no extractor runs, and
// neither the timecode check nor the overrides apply.
IMediaAssetDescription_ptr MetadataExtractor::extractBitStreamInformation(IInFileEditTargetAsset& asset)
try {
    VANTREL_LOG_INFO(L"Extracting MediaAssetDescription from In-File Edit Target Asset.");
    // The interface alone does not give access to the edit session, so an implementation of it
    // from elsewhere is turned away with InvalidValue.
    const auto* const edited = dynamic_cast<const InFileEditTargetAsset*>(&asset);
    if (edited == nullptr)
        KIV_THROW(InvalidValue, L"Invalid IInFileEditTargetAsset object passed. Give it an asset that "
                                L"setupInFileEditTarget made.");

    IAssetEditSession& session = edited->editSession();
    // The notifier is the caller's only for this call.
    struct NotifierReset {
        // Runs on return and on an exception alike. Declared before the notifier is set, it also
        // covers a failure of that call or of assetInfo, so the edit session is not left with a
        // pointer the caller may since have deleted.
        ~NotifierReset() { session.setEventNotifier(nullptr, interval); }
        IAssetEditSession& session;
        Core::Int64 interval;
    } const reset{session, m_impl->m_hangDetectionInterval};
    session.setEventNotifier(m_impl->m_notifier, m_impl->m_hangDetectionInterval);
    return describe(session.assetInfo(), &session);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Null arguments become empty strings before the extractor sees them, so null and an empty text
// have the same effect here.
IVolumeInfo_ptr MetadataExtractor::extractOzmFIVolumeInfo(const wchar_t* mediaFile, const wchar_t* outputFolder,
                                                          const wchar_t* namePrefix)
try {
    const wchar_t* media = mediaFile ? mediaFile : L"";
    VANTREL_LOG_INFO(L"Extracting Ozm|FI Volume Info from: " << media);
    OzmFI::OzmFIVolumeInfoExtractor extractor(media, outputFolder ? outputFolder : L"", namePrefix ? namePrefix : L"");
    return Core::makeShared<VolumeInfo>(extractor.extract());
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

IVolumeInfo_ptr MetadataExtractor::extractOzmVolumeInfo(const wchar_t* mediaRootPath, const wchar_t* aafOutputFolder,
                                                        const wchar_t* aafNamePrefix)
try {
    VANTREL_LOG_INFO(L"Extracting Ozm Volume Info from: " << (mediaRootPath ? mediaRootPath : L""));
    Ozm::OzmVolumeInfoExtractor extractor(mediaRootPath, aafOutputFolder, aafNamePrefix);
    // The extractor is a local that goes when the function returns; the caller keeps the result
    // through the shared object made here.
    return Core::makeShared<VolumeInfo>(extractor.extract());
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel
