/*
 * Decides which picture tracks get a repair and builds the processor that does it, for five
 * injectors on top of PictureRepairInjector. The split is the same throughout: planRepairs says
 * how many processors a track needs, and createRepair makes one for the given track and upstream
 * controls. The aspect ratio fixer and the GOP closer plan for themselves and answer 0 or 1; the
 * other three leave the plan to the base class. The constructors hand the base class the text for
 * a refused track.
 */
#include "ChainProcessing/Injectors/EssenceFixingInjectors.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Fixers/AVC/AVCIntraNormalizerProcessor.h"
#include "Processors/Fixers/AVC/AVCLongGOPNormalizerProcessor.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerDVProcessor.h"
#include "Processors/Fixers/AspectRatio/AspectRatioFixerMPEG2Processor.h"
#include "Processors/Fixers/MPEG2/D10TrimmingProcessor.h"
#include "Processors/Kestrix/ZuvoKXGOPCloser.h"

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;

// Both AVC normalizers pass this text on, so an error that carries it can come from either of
// them. It has static storage and stays valid for as long as an injector may refer to it.
constexpr wchar_t avcNormalizerRefusal[] = L"AVCNormalizerChainInjector doesn't support passed input track info.";

bool isXDCAMOrAlike(const PictureTrackInfo& track)
{
    return Handler::isXDCAM(track) || Handler::isXDCAMLike(track);
}

} // namespace

AspectRatioFixerChainInjector::AspectRatioFixerChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, L"AspectRatioFixerChainInjector doesn't support passed input track info.")
{
}

bool AspectRatioFixerChainInjector::inputSupported(const PictureTrackInfo& track) const
{
    // These tests have to match the branches of createRepair. A format added here alone would be
    // planned as one repair and then end in the exception there.
    return Handler::isDV(track) || Handler::isD10Compatible(track) || isXDCAMOrAlike(track);
}

// The first matching test wins, so a track that is both D-10 compatible and XDCAM-like gets the
// IMX fixer. The three fixers differ in type and name but share the in-place mode.
Processor_ptr AspectRatioFixerChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                          const UpstreamControls& controls)
{
    constexpr auto mode = Processors::AspectRatioFixerProcessor::OPERATION_MODE_IN_PLACE;
    if (Handler::isDV(*track))
        return std::make_shared<Processors::AspectRatioFixerDVProcessor>(session(), L"AspectRatioFixerDVProcessor",
                                                                         controls, mode, track);
    if (Handler::isD10Compatible(*track))
        return std::make_shared<Processors::AspectRatioFixerIMXProcessor>(session(), L"AspectRatioFixerIMXProcessor",
                                                                          controls, mode, track);
    if (isXDCAMOrAlike(*track))
        return std::make_shared<Processors::AspectRatioFixerXDCAMProcessor>(
            session(), L"AspectRatioFixerXDCAMProcessor", controls, mode, track);
    // Reached only by a track that inputSupported refuses, because the three tests above are the
    // same as the ones there.
    KIV_THROW(Assertion, L"Unexpected picture track format in AspectRatioFixer injector;");
}

// The modes are fixed here for the life of the injector, as the members are const; createRepair
// passes them on unchanged.
AVCIntraNormalizerChainInjector::AVCIntraNormalizerChainInjector(
    const MediaSessionInternal& session, Processors::AVCIntraNormalizerMode normalizerMode,
    Processors::AVCIntraBufferHandlingMode bufferHandlingMode, bool xavcOnHeaderMismatch)
    : PictureRepairInjector(session, avcNormalizerRefusal), m_normalizerMode(normalizerMode),
      m_bufferHandlingMode(bufferHandlingMode), m_xavcOnHeaderMismatch(xavcOnHeaderMismatch)
{
}

Processor_ptr AVCIntraNormalizerChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                            const UpstreamControls& controls)
{
    // Named because it is passed right after another bool, where a bare literal would be easy to
    // mix up with the header mismatch flag.
    constexpr bool countSlices = true;
    return std::make_shared<Processors::AVCIntraNormalizerProcessor>(
        session(), L"AVCIntraNormalizerProcessor", controls, track, m_normalizerMode, m_bufferHandlingMode,
        m_xavcOnHeaderMismatch, countSlices);
}

AVCLongGOPNormalizerChainInjector::AVCLongGOPNormalizerChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, avcNormalizerRefusal)
{
}

Processor_ptr AVCLongGOPNormalizerChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                              const UpstreamControls& controls)
{
    return std::make_shared<Processors::AVCLongGOPNormalizerProcessor>(session(), L"AVCLongGOPNormalizerProcessor",
                                                                       controls, track);
}

D10TrimmingChainInjector::D10TrimmingChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, L"D10TrimmingChainInjector doesn't support passed input track info.")
{
}

Processor_ptr D10TrimmingChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                     const UpstreamControls& controls)
{
    return std::make_shared<Processors::D10TrimmingProcessor>(session(), L"D10TrimmingProcessor", controls, track);
}

GOPCloserChainInjector::GOPCloserChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, L"GOPCloserChainInjector doesn't support NULL input track info.")
{
}

// Zero plans no repair for the track, so anything but long-GOP AVC gets no GOP closer.
std::size_t GOPCloserChainInjector::planRepairs(const PictureTrackInfo& track)
{
    return Handler::isAVCLongGOP(track) ? 1 : 0;
}

// The upstream controls go unused: unlike the other processors here, the GOP closer is built
// without them, as it does not run on the thread of its upstream processor.
Processor_ptr GOPCloserChainInjector::createRepair(const PictureTrackInfo_const_ptr& track, const UpstreamControls&)
{
    return std::make_shared<Processors::ZuvoKXGOPCloser>(session(), L"ZuvoKXGOPCloser", track);
}

} // namespace Vantrel::ChainProcessing
