/*
 * Holds the creation step and the source checks that the concrete sound factories share. The
 * public entry point logs, builds the processor's name and passes everything to the subclass's
 * `create` as one request. The checks answer with a plain false and a logged warning, so an
 * unsuitable source is no exception.
 */
#include "Processors/Audio/SoundTransformFactory.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Audio/SoundFormats.h"

namespace Vantrel::Processors {
namespace {

constexpr wchar_t notUsedBecauseOf[] = L" was not used in the SoundProcessingStrategy because of ";

} // namespace

Processor_ptr SoundTransformFactory::createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                              const UpstreamControls& controls,
                                                              SoundTrackInfo_const_ptr input,
                                                              SoundTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(m_factoryName << L" created " << m_processorName << L".");
    const std::wstring wholeName = std::wstring(name) + L"_" + m_processorName;
    // The request borrows the buffer of `wholeName`, which dies on return, so `create` must not
    // let the bare name pointer outlive the call.
    return create({session, wholeName.c_str(), controls, std::move(input), std::move(output)});
}

const SoundTrackInfo& SoundTransformFactory::Request::target() const
{
    KIV_ENFORCE(wanted != nullptr, InvalidValue, L"Empty target track info is not expected.");
    return *wanted;
}

void SoundTransformFactory::reportUnsupportedBits(const SoundTrackInfo& source) const
{
    VANTREL_LOG_WARN(m_processorName << notUsedBecauseOf << L"unsupported source quantization bits: "
                                     << source.m_quantizationBits << L".");
}

bool SoundTransformFactory::checkSampleLayout(const SoundTrackInfo& source) const
{
    // Must come first, because the width behind `hasPackedSamples` is rounded down: 20-bit mono
    // with a block align of 2 would pass there.
    if (!SoundFormats::hasWholeByteSamples(source)) {
        reportUnsupportedBits(source);
        return false;
    }
    if (!SoundFormats::hasPackedSamples(source)) {
        VANTREL_LOG_WARN(m_processorName << notUsedBecauseOf << L"missing WaveData or unsupported BlockAlign.");
        return false;
    }
    return true;
}

} // namespace Vantrel::Processors
