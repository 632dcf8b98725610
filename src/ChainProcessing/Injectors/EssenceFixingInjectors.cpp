#include "ChainProcessing/Injectors/EssenceFixingInjectors.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;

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
    return Handler::isDV(track) || Handler::isD10Compatible(track) || isXDCAMOrAlike(track);
}

Processor_ptr AspectRatioFixerChainInjector::createRepair(const PictureTrackInfo_const_ptr& track,
                                                          const UpstreamControls& /*controls*/)
{
    if (Handler::isDV(*track))
        KIV_THROW(NotImplemented, L"AspectRatioFixerDVProcessor is not available.");
    if (Handler::isD10Compatible(*track))
        KIV_THROW(NotImplemented, L"AspectRatioFixerIMXProcessor is not available.");
    if (isXDCAMOrAlike(*track))
        KIV_THROW(NotImplemented, L"AspectRatioFixerXDCAMProcessor is not available.");
    KIV_THROW(Assertion, L"Unexpected picture track format in AspectRatioFixer injector;");
}

AVCIntraNormalizerChainInjector::AVCIntraNormalizerChainInjector(
    const MediaSessionInternal& session, Processors::AVCIntraNormalizerMode normalizerMode,
    Processors::AVCIntraBufferHandlingMode bufferHandlingMode, bool xavcOnHeaderMismatch)
    : PictureRepairInjector(session, avcNormalizerRefusal), m_normalizerMode(normalizerMode),
      m_bufferHandlingMode(bufferHandlingMode), m_xavcOnHeaderMismatch(xavcOnHeaderMismatch)
{
}

Processor_ptr AVCIntraNormalizerChainInjector::createRepair(const PictureTrackInfo_const_ptr& /*track*/,
                                                            const UpstreamControls& /*controls*/)
{
    KIV_THROW(NotImplemented, L"AVCIntraNormalizerProcessor is not available.");
}

AVCLongGOPNormalizerChainInjector::AVCLongGOPNormalizerChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, avcNormalizerRefusal)
{
}

Processor_ptr AVCLongGOPNormalizerChainInjector::createRepair(const PictureTrackInfo_const_ptr& /*track*/,
                                                              const UpstreamControls& /*controls*/)
{
    KIV_THROW(NotImplemented, L"AVCLongGOPNormalizerProcessor is not available.");
}

D10TrimmingChainInjector::D10TrimmingChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, L"D10TrimmingChainInjector doesn't support passed input track info.")
{
}

Processor_ptr D10TrimmingChainInjector::createRepair(const PictureTrackInfo_const_ptr& /*track*/,
                                                     const UpstreamControls& /*controls*/)
{
    KIV_THROW(NotImplemented, L"D10TrimmingProcessor is not available.");
}

GOPCloserChainInjector::GOPCloserChainInjector(const MediaSessionInternal& session)
    : PictureRepairInjector(session, L"GOPCloserChainInjector doesn't support NULL input track info.")
{
}

std::size_t GOPCloserChainInjector::planRepairs(const PictureTrackInfo& track)
{
    return Handler::isAVCLongGOP(track) ? 1 : 0;
}

Processor_ptr GOPCloserChainInjector::createRepair(const PictureTrackInfo_const_ptr& /*track*/, const UpstreamControls&)
{
    KIV_THROW(NotImplemented, L"ZuvoKXGOPCloser is not available.");
}

} // namespace Vantrel::ChainProcessing
