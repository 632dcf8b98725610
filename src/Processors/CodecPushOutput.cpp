/*
 * Serves track 0, the one index it accepts: the description is fetched from the processor at each
 * call, while the sink is kept here from its registration until it is asked for.
 */
#include "Processors/CodecPushOutput.h"

#include "Kiv/Assert.h"
#include "Processors/CodecProcessor.h"

namespace Vantrel::Processors {

CodecPushOutput::CodecPushOutput(std::wstring name, const CodecProcessor& processor)
    : VantrelObjectHelper(std::move(name)), m_processor(processor)
{
}

EssenceTrackInfo_const_ptr CodecPushOutput::trackInfo(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < MAX_CODEC_OUTPUT_TRACKS, IndexOutOfBounds, L"Invalid track index.");
    return m_processor.trackInfo();
}

void CodecPushOutput::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    KIV_ENFORCE(trackIndex < MAX_CODEC_OUTPUT_TRACKS, Assertion,
                L"No more output tracks allowed for this type of processor!");
    // Takes the place of an earlier sink; until a first registration, outputTrackSink() returns
    // null.
    m_sink = std::move(sink);
}

DataIO::ElementUnitSink_ptr CodecPushOutput::outputTrackSink(std::size_t trackIndex)
{
    KIV_ENFORCE(trackIndex < MAX_CODEC_OUTPUT_TRACKS, IndexOutOfBounds, L"Invalid track index.");
    return m_sink;
}

} // namespace Vantrel::Processors
