/*
 * Works out which MPEG repairs a picture track needs and creates them one by one. planRepairs
 * stores the list from createProcessorsSequence in m_fixes and returns its length; createRepair
 * then takes the next entry at each call, so the plan has to come first.
 */
#include "ChainProcessing/Injectors/MPEGStreamFixerChainInjector.h"

#include "Core/Rates.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Processors/Fixers/MPEG2/MPEGBFrameReferenceFixerProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGBitRateSequenceHeaderFixProcessor.h"
#include "Processors/Fixers/MPEG2/MPEGFrameSequenceHeaderFixProcessor.h"

#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

bool isLongGOPMPEG2(const PictureTrackInfo& track)
{
    using Handler = PictureTrackInfoHandler;
    // Long GOP alone would also let AVC through, so both AVC tests are needed to leave MPEG-2.
    return Handler::isLongGOP(track) && !Handler::isAVCLongGOP(track) && !Handler::isH264(track);
}

bool mayStateWrongFrameRate(const PictureTrackInfo& track)
{
    return track.m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35 &&
           track.m_editRate == Core::RATE_2398 && track.m_displayHeight == 1080;
}

} // namespace

MPEGStreamFixerChainInjector::MPEGStreamFixerChainInjector(const MediaSessionInternal& session, bool bitRateFixOnly)
    : PictureRepairInjector(session, L"MPEGStreamFixerChainInjector doesn't support NULL input track info."),
      m_bitRateFixOnly(bitRateFixOnly)
{
}

// A long-GOP MPEG-2 track normally gets two fixes, B-frame references and then bit rate. If it is
// also XDCAM EX 35 at 23.98 and 1080 lines, the frame rate fix follows as the third. With
// bitRateFixOnly the list shrinks to the bit rate.
auto MPEGStreamFixerChainInjector::createProcessorsSequence(const PictureTrackInfo& track) const -> std::vector<Fix>
{
    std::vector<Fix> fixes;
    if (isLongGOPMPEG2(track)) {
        if (!m_bitRateFixOnly)
            fixes.push_back(Fix::BFrameReferences);
        fixes.push_back(Fix::BitRate);
    }
    if (!m_bitRateFixOnly && mayStateWrongFrameRate(track))
        fixes.push_back(Fix::FrameRate);
    return fixes;
}

std::size_t MPEGStreamFixerChainInjector::planRepairs(const PictureTrackInfo& track)
{
    std::vector<Fix> fixes = createProcessorsSequence(track);
    if (fixes.empty())
        return 0;
    m_fixes = std::move(fixes);
    return m_fixes.size();
}

Processor_ptr MPEGStreamFixerChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                         const UpstreamControls& controls)
{
    // Advances by one per call without a range check, so there may be no more calls than
    // planRepairs announced.
    const Fix fix = m_fixes[m_nextFix++];
    if (fix == Fix::BFrameReferences)
        return std::make_shared<Processors::MPEGBFrameReferenceFixerProcessor>(session(), L"MPEGBFrameReferenceFixer",
                                                                               controls, track);
    if (fix == Fix::BitRate)
        return std::make_shared<Processors::MPEGBitRateSequenceHeaderFixProcessor>(
            session(), L"MPEGBitRateSequenceHeaderFixer", controls, track);
    return std::make_shared<Processors::OpAtom::MPEGFrameSequenceHeaderFixProcessor>(session(), L"MPEGFrameRateFixer",
                                                                                     controls, track);
}

} // namespace Vantrel::ChainProcessing
