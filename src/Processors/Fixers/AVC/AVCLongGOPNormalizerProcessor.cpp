#include "Processors/Fixers/AVC/AVCLongGOPNormalizerProcessor.h"

#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"

namespace Vantrel::Processors {

AVCLongGOPNormalizerProcessor::AVCLongGOPNormalizerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                             const UpstreamControls& controls,
                                                             const PictureTrackInfo_const_ptr& track)
    : SingleTrackProcessor(session, name, controls, track,
                           {L"_AVCLongGOPNormalizerProcessorInput", L"_AVCLongGOPNormalizerProcessorOutput",
                            L"AVCLongGOPNormalizer doesn't have output sink connected."})
{
}

void AVCLongGOPNormalizerProcessor::write(DataIO::ElementUnit&& unit)
{
    const AVCEditUnitInfo info = m_analyzer.analyze(unit.contiguousBuffer());
    DataIO::ElementUnitSink& sink = *outputSink();
    if (!m_started) {
        KIV_ENFORCE(info.m_hasSPS || info.m_hasPPS, InvalidFormat, L"First frame in AVC bitstream has no SPS or PPS.");
        KIV_ENFORCE(info.m_isIDRPicture, InvalidFormat,
                    L"First frame in AVC Long GOP bitstream is not an IDR picture.");
    }
    sink.write(std::move(unit));
    m_started = true;
}

void AVCLongGOPNormalizerProcessor::notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track)
{
    SingleTrackProcessor::notifyRefresh(trackIndex, std::move(track));
    m_started = false;
}

} // namespace Vantrel::Processors
