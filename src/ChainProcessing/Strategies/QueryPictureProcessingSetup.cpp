/*
 * Turns an encoding label into search options, adding a deinterlacing or field-to-frame factory
 * for certain H.264 labels.
 */
#include "ChainProcessing/Strategies/QueryPictureProcessingSetup.h"

#include "Processors/Picture/SimpleDeinterlacingProcessor.h"
#include "Processors/Picture/SingleFieldToFullFrameProcessor.h"

#include <Vantrel/EncodingFormatInterpreter.h>

namespace Vantrel::ChainProcessing {

PictureProcessingSetup queryPictureProcessingSetup(const std::wstring& targetLabel)
{
    PictureProcessingSetup setup;
    setup.m_targetLabel = targetLabel;
    // An empty label leaves a source that matches its target untouched.
    setup.m_forceTranscode = !targetLabel.empty();

    // This label is compared by its base, while the three below must match in full. The factories
    // join this search only and are not registered.
    if (EncodingFormatInterpreter::labelBase(targetLabel.c_str()) == L"H.264 HQX")
        setup.m_additionalFactories.push_back(std::make_shared<Processors::SimpleDeinterlacingProcessorFactory>());
    else if (targetLabel == L"H.264 HQ" || targetLabel == L"H.264 LB" || targetLabel == L"H.264 SQ")
        setup.m_additionalFactories.push_back(std::make_shared<Processors::SingleFieldToFullFrameProcessorFactory>());
    return setup;
}

} // namespace Vantrel::ChainProcessing
