#include "Processors/Fixers/AVC/AVCStreamAnalyzer.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

AVCEditUnitInfo AVCStreamAnalyzer::analyze(const MXF::SDK::DataIO::Slice& editUnit, const wchar_t* failure)
{
    AVCEditUnitInfo info;
    const bool analysisSuccessful =
        analyzeAVCEditUnit(editUnit, m_spsMap, m_ppsMap, info, m_countSlices, m_readIdrPicIds, &m_lastParsed);
    KIV_ENFORCE(analysisSuccessful, InvalidFormat, failure);
    return info;
}

} // namespace Vantrel::Processors
