/*
 * Checks each unit of the stream, then writes it on as it came. A unit that the analyzer cannot
 * read throws with its index, and the message tells an empty unit from an unreadable one.
 * `m_started` says whether the stricter check of an opening unit has been passed; a refresh makes
 * it due again, while the unit index and the analyzer's parameter sets carry on.
 */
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
    const DataIO::Slice bytes = unit.contiguousBuffer();
    const std::optional<AVCEditUnitInfo> analysed = m_analyzer.tryAnalyze(bytes);
    if (!analysed) {
        // A host's empty sample among its pictures; counted from the first unit that the job writes.
        if (bytes.empty())
            KIV_THROW(InvalidFormat, AVCStreamAnalyzer::uninterpretedPayload
                                         << L" Edit unit " << m_units << L" of the AVC stream holds no bytes, so the "
                                         << L"pictures after it would be read an edit unit early.");
        KIV_THROW(InvalidFormat, AVCStreamAnalyzer::uninterpretedPayload
                                     << L" Edit unit " << m_units << L" of the AVC stream holds neither a parameter "
                                     << L"set nor a slice that can be read: its " << bytes.size()
                                     << L" bytes are no AVC access unit.");
    }
    const AVCEditUnitInfo& info = *analysed;
    // Raised only after a unit could be read, so the messages above count from 0: a failure on the
    // very first unit names edit unit 0.
    ++m_units;
    DataIO::ElementUnitSink& sink = *outputSink();
    if (!m_started) {
        KIV_ENFORCE(info.m_hasSPS || info.m_hasPPS, InvalidFormat, L"First frame in AVC bitstream has no SPS or PPS.");
        KIV_ENFORCE(info.m_isIDRPicture, InvalidFormat,
                    L"First frame in AVC Long GOP bitstream is not an IDR picture.");
    }
    sink.write(std::move(unit));
    // Set only once the sink has taken the unit; if the write throws, the next unit must pass the
    // opening check again.
    m_started = true;
}

void AVCLongGOPNormalizerProcessor::notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track)
{
    SingleTrackProcessor::notifyRefresh(trackIndex, std::move(track));
    m_started = false;
}

} // namespace Vantrel::Processors
