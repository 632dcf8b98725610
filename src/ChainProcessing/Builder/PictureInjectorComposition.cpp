/*
 * Lays out the steps that a single picture track passes on its way to the target: closing a GOP
 * after a cut, repairs of the source's stream, transcoding, and repairs of the new stream.
 * composePictureInjector() first decides whether to transcode, and this choice settles both the
 * headers that the source's stream gets and whether the second round of repairs is needed. The
 * steps run in the order in which they are appended.
 */
#include "ChainProcessing/Builder/PictureInjectorComposition.h"

#include "ChainProcessing/Injectors/EssenceFixingInjectors.h"
#include "ChainProcessing/Injectors/MPEGStreamFixerChainInjector.h"
#include "ChainProcessing/Injectors/VideoProcessingChainInjector.h"
#include "ChainProcessing/Strategies/QueryPictureProcessingSetup.h"
#include "ChainProcessing/Target/IChainTargetProvider.h"
#include "Core/TimeUtils.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"

#include <Vantrel/Features.h>
#include <Vantrel/FileBasedAsset.h>

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;
using enum Processors::AVCIntraNormalizerMode;
using enum Processors::AVCIntraBufferHandlingMode;

// Where the normalizer puts AVC-Intra headers, together with the mismatch flag it takes. The two
// are chosen as a pair from the three constants below.
struct AVCIntraHeaders {
    Processors::AVCIntraNormalizerMode mode;
    bool xavcOnHeaderMismatch;
};

constexpr AVCIntraHeaders onAllFrames{NORMALIZER_MODE_HEADERS_ON_ALL_EDIT_UNITS, false};
constexpr AVCIntraHeaders onFirstFrame{NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT, true};
// Places headers as onFirstFrame does, but without the mismatch flag.
constexpr AVCIntraHeaders forXAVC{NORMALIZER_MODE_HEADER_ON_FIRST_EDIT_UNIT, false};

AVCIntraHeaders headersOfTarget(const MediaSessionInternal& session)
{
    // Null for an asset that is not file based, which then gets headers on all frames.
    const auto* file = dynamic_cast<const FileBasedAsset*>(session.jobDefinition().targetAsset());
    const bool isOpAtom = file && file->assetKind() == AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
    return isOpAtom && !Utilities::isFeatureActive(Utilities::Features::OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES)
               ? onFirstFrame
               : onAllFrames;
}

/// A cut may start inside a GOP that leans on the one before.
bool needsGOPCloser(const MediaSessionInternal& session, const PictureTrackInfo& source)
{
    // Without a cut, or with one that starts at 0, no earlier GOP is cut off. An in-point of 2 s
    // in AVC long GOP needs the closer, provided that the feature is active.
    const InputMediaCut* cut = session.inputCut();
    return cut && Core::toRational64(cut->m_inPoint) > 0 && Handler::isAVCLongGOP(source) &&
           Utilities::isFeatureActive(Utilities::Features::KX_CUTTER);
}

/// Null for an encoding that has none.
std::unique_ptr<IChainInjector> createNormalizer(const MediaSessionInternal& session, const PictureTrackInfo& track,
                                                 AVCIntraHeaders headers)
{
    if (Handler::isAVCIntra(track) || Handler::isXAVCIntra(track)) {
        // XAVC overrides whatever the caller chose, for the source's stream as well as the
        // target's.
        if (Handler::isXAVCIntra(track))
            headers = forXAVC;
        return std::make_unique<AVCIntraNormalizerChainInjector>(session, headers.mode, BUFFER_HANDLING_IN_PLACE,
                                                                 headers.xavcOnHeaderMismatch);
    }
    if (Handler::isAVCLongGOP(track) || Handler::isH264(track))
        return std::make_unique<AVCLongGOPNormalizerChainInjector>(session);
    if (Handler::isD10Compatible(track))
        return std::make_unique<D10TrimmingChainInjector>(session);
    return nullptr;
}

/// The two fixers decide for themselves whether the track concerns them.
void appendRepairs(CombinedChainInjector& steps, const MediaSessionInternal& session, const PictureTrackInfo& track,
                   const AVCIntraHeaders& headers, bool bitRateFixOnly)
{
    if (auto normalizer = createNormalizer(session, track, headers))
        steps.push_back(std::move(normalizer));
    steps.push_back(std::make_unique<AspectRatioFixerChainInjector>(session));
    steps.push_back(std::make_unique<MPEGStreamFixerChainInjector>(session, bitRateFixOnly));
}

// The result refers into the argument and is valid only as long as that is. The count is checked
// before front(), so empty mappings end in an exception.
const PictureTrackMapping& onlyMapping(const PictureTrackMappings& mappings)
{
    KIV_ENFORCE(mappings.size() == 1, InvalidStructure, L"Vantrel doesn't support wrapping multiple picture tracks.");
    const PictureTrackMapping& mapping = mappings.front();
    KIV_ENFORCE(mapping.m_sourceGroup.m_tracks.size() == 1, InvalidStructure,
                L"Vantrel doesn't support demuxing picture tracks.");
    KIV_ENFORCE(mapping.m_targetGroup.m_tracks.size() == 1, InvalidStructure,
                L"Vantrel doesn't support muxing picture tracks.");
    return mapping;
}

} // namespace

std::unique_ptr<CombinedChainInjector> composePictureInjector(const MediaSessionInternal& session,
                                                              const PictureTrackMappings& mappings,
                                                              const IChainTargetProvider& targetProvider,
                                                              const Rational64& sourceDuration, bool scrubbing)
{
    const PictureTrackMapping& mapping = onlyMapping(mappings);
    const PictureTrackInfo_const_ptr source = mapping.m_sourceGroup.m_tracks.front();
    const PictureTrackInfo_const_ptr target = mapping.m_targetGroup.m_tracks.front();

    PictureProcessingSetup setup = queryPictureProcessingSetup(session.jobDefinition().targetAsset()->videoTemplate());
    // Set after the query, whose result would otherwise overwrite it.
    setup.m_refreshableOnly = scrubbing;
    // The clips of an edit list have been through the target's encoder already.
    if (session.isEditList())
        setup.m_forceTranscode = false;
    // A distance of 0 means that the source's format already suits the target. An edit list gets
    // the transcoding step even then, but with forcing switched off in its setup.
    const bool transcode = session.isEditList() || setup.m_forceTranscode ||
                           PictureProcessingStrategy::formatsDistance(*source, *target) != 0;
    const AVCIntraHeaders targetHeaders = headersOfTarget(session);

    auto steps = std::make_unique<CombinedChainInjector>();
    // Placed ahead of the normalizer, so that the repairs already see the closed GOP. Left out
    // while scrubbing.
    if (!scrubbing && needsGOPCloser(session, *source))
        steps->push_back(std::make_unique<GOPCloserChainInjector>(session));
    // If the pictures are transcoded, this stream only feeds the transcoder and carries headers on
    // all frames. Otherwise it goes to the target as it is and needs the target's headers now.
    appendRepairs(*steps, session, *source, transcode ? onAllFrames : targetHeaders, false);

    std::unique_ptr<IChainInjector> transcoder;
    if (transcode)
        transcoder = std::make_unique<VideoProcessingChainInjector>(session, target, sourceDuration, setup);
    // Called even when there is no transcoder, so the provider may supply a step of its own or
    // take the existing one away. Hence the test of the pointer, not of the flag, below.
    targetProvider.customizePictureProcessingInjector(mappings, transcoder);
    if (transcoder)
        steps->push_back(std::move(transcoder));

    // Without transcoding, the first round has already prepared the stream for the target. A newly
    // coded stream is normalized with the target's headers, and its MPEG fixer is limited to the
    // bit rate.
    if (transcode)
        appendRepairs(*steps, session, *target, targetHeaders, true);
    return steps;
}

} // namespace Vantrel::ChainProcessing
