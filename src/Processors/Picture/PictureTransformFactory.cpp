/*
 * Logs a processor's creation, composes its full name and leaves the construction itself to the
 * derived factory's create.
 */
#include "Processors/Picture/PictureTransformFactory.h"

#include "Kiv/Log.h"

namespace Vantrel::Processors {

Processor_ptr PictureTransformFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                const wchar_t* name, const UpstreamControls& controls,
                                                                PictureTrackInfo_const_ptr input,
                                                                PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(m_factoryName << L" created " << m_processorName << L".");
    // With the name "chain" and the processor name "RasterConversionProcessor" the result is
    // "chain_RasterConversionProcessor".
    return create(session, std::wstring(name) + L"_" + m_processorName, controls, std::move(input), std::move(output));
}

} // namespace Vantrel::Processors
