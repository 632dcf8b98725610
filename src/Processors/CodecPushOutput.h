#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/ProcessorOutput.h"

namespace Vantrel::Processors {

class CodecProcessor;

/// The one output track of a codec processor, which it asks for the description each time: a codec may learn its
/// output only as it works.
class CodecPushOutput final : public PushOutput, private VantrelObjectHelper {
public:
    static constexpr std::size_t MAX_CODEC_OUTPUT_TRACKS = 1;

    CodecPushOutput(std::wstring name, const CodecProcessor& processor);

    using VantrelObjectHelper::objectName;

    std::size_t trackCount() const override { return MAX_CODEC_OUTPUT_TRACKS; }
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;

private:
    const CodecProcessor& m_processor;
    DataIO::ElementUnitSink_ptr m_sink;
};

} // namespace Vantrel::Processors
