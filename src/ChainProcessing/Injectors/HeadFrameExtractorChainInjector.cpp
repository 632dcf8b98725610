/*
 * Places one head-frame extractor on a picture track, either as an extension of another injector
 * or through an injector of its own. Both ways meet in HeadFrameExtractorInjectorExtension, which
 * holds the target path and frame offset, judges formats and creates the processor. The standalone
 * injector owns such an extension, forwards to it, and uses m_processorCreated to stop after the
 * first extractor.
 */
#include "ChainProcessing/Injectors/HeadFrameExtractorChainInjector.h"

#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Picture/HeadFrameExtractorProcessor.h"

#include <utility>

namespace Vantrel::ChainProcessing {
namespace {

Processor_ptr createHeadFrameExtractorProcessor(const MediaSessionInternal& session,
                                                const EssenceTrackInfo_const_ptr& track,
                                                const UpstreamControls& controls, const std::wstring& targetPath,
                                                std::uint64_t headFrameOffset)
{
    // The factory interface passes a general essence track, while the extractor needs a picture. A
    // track that yields none is an error at this point, whereas inputSupported answers false for
    // it.
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    KIV_ENFORCE(picture != nullptr, InvalidValue,
                L"HeadFrameExtractor factory function was expecting picture track info handler.");
    return std::make_shared<Processors::HeadFrameExtractorProcessor>(session, L"HeadFrameExtractorProcessor", controls,
                                                                     targetPath, headFrameOffset, picture);
}

} // namespace

HeadFrameExtractorInjectorExtension::HeadFrameExtractorInjectorExtension(const MediaSessionInternal& session,
                                                                         std::wstring targetPath,
                                                                         std::uint64_t headFrameOffset)
    : m_session(session), m_targetPath(std::move(targetPath)), m_headFrameOffset(headFrameOffset)
{
}

bool HeadFrameExtractorInjectorExtension::inputSupported(const EssenceTrackInfo_const_ptr& track, int& complexity) const
{
    const PictureTrackInfo_const_ptr picture = qv_track_cast<PictureTrackInfo>(track);
    if (!picture)
        return false;
    // The processor itself judges the format and is handed complexity to fill in; for a track that
    // is no picture, complexity stays as the caller left it.
    return Processors::HeadFrameExtractorProcessor::formatSupported(picture, complexity);
}

Processor_ptr HeadFrameExtractorInjectorExtension::createProcessor(const EssenceTrackInfo_const_ptr& track,
                                                                   const UpstreamControls& controls)
{
    return createHeadFrameExtractorProcessor(m_session, track, controls, m_targetPath, m_headFrameOffset);
}

HeadFrameExtractorChainInjector::HeadFrameExtractorChainInjector(const MediaSessionInternal& session,
                                                                 std::wstring targetPath, std::uint64_t headFrameOffset)
    : BaseSingleTrackChainInjector(session), m_extractor(session, std::move(targetPath), headFrameOffset)
{
}

bool HeadFrameExtractorChainInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                             EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    // Leaves before output and complexity are touched, so both keep the caller's values for a
    // track that is no picture.
    if (!qv_track_cast<PictureTrackInfo>(input))
        return false;
    // Happens before the format is judged, so output is empty for a picture whether or not its
    // format is supported.
    output.reset();
    return m_extractor.inputSupported(input, complexity);
}

// Looks at the type tag only, and a compound track qualifies as well. Whether a picture can be had
// from it is settled later, by the cast in createHeadFrameExtractorProcessor.
bool HeadFrameExtractorChainInjector::handleTrack(const EssenceTrackInfo_const_ptr& track)
{
    return track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE ||
           track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND;
}

Processor_ptr HeadFrameExtractorChainInjector::createNextProcessor(const EssenceTrackInfo_const_ptr& track,
                                                                   const UpstreamControls& controls)
{
    // Set before the processor is made and never cleared, so canCreateNextProcessor stays false
    // afterwards, even if the creation throws.
    m_processorCreated = true;
    return m_extractor.createProcessor(track, controls);
}

} // namespace Vantrel::ChainProcessing
