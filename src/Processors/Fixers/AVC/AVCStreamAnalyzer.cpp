/*
 * Runs the edit-unit parser with the state it needs from unit to unit, and turns its failure into
 * an empty result or an exception.
 */
#include "Processors/Fixers/AVC/AVCStreamAnalyzer.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

AVCEditUnitInfo AVCStreamAnalyzer::analyze(const MXF::SDK::DataIO::Slice& editUnit, const wchar_t* failure)
{
    std::optional<AVCEditUnitInfo> info = tryAnalyze(editUnit);
    const bool analysisSuccessful = info.has_value();
    KIV_ENFORCE(analysisSuccessful, InvalidFormat, failure);
    return *info;
}

std::optional<AVCEditUnitInfo> AVCStreamAnalyzer::tryAnalyze(const MXF::SDK::DataIO::Slice& editUnit)
{
    AVCEditUnitInfo info;
    // The maps and `m_lastParsed` carry over to the next call, so units belong here in stream
    // order.
    if (!analyzeAVCEditUnit(editUnit, m_spsMap, m_ppsMap, info, m_countSlices, m_readIdrPicIds, &m_lastParsed))
        return std::nullopt;
    return info;
}

} // namespace Vantrel::Processors
