#include "ChainProcessing/Strategies/QueryPictureProcessingSetup.h"

#include "Kiv/Assert.h"

#include <Vantrel/EncodingFormatInterpreter.h>

namespace Vantrel::ChainProcessing {

PictureProcessingSetup queryPictureProcessingSetup(const std::wstring& targetLabel)
{
    PictureProcessingSetup setup;
    setup.m_targetLabel = targetLabel;
    setup.m_forceTranscode = !targetLabel.empty();

    if (EncodingFormatInterpreter::labelBase(targetLabel.c_str()) == L"H.264 HQX")
        KIV_THROW(NotImplemented, L"SimpleDeinterlacingProcessorFactory is not available.");
    else if (targetLabel == L"H.264 HQ" || targetLabel == L"H.264 LB" || targetLabel == L"H.264 SQ")
        KIV_THROW(NotImplemented, L"SingleFieldToFullFrameProcessorFactory is not available.");
    return setup;
}

} // namespace Vantrel::ChainProcessing
