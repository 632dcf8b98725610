#pragma once

#include "Core/VantrelObjectHelper.h"
#include "DataIO/ElementUnit.h"
#include "Processors/Picture/LintuRasterConverter.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PushPushProcessor.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"

#include <memory>

namespace Vantrel::Processors {

/// Weaves each pair of progressive frames into one interlaced frame at half the edit rate: the first frame of a pair
/// into the first field. For a single-field target it converts nothing and passes one frame of each pair on.
///
/// Passive: it works inside the writes of the processor upstream and holds the half-made frame between them. It
/// refuses a refresh that changes its input in any way, the new pre-charge of a seek included, since its pairs of
/// frames and its output stay those of construction.
class InterlaceProcessor final : public PushPushProcessor, public VantrelObjectHelper, public IInputRefreshListener {
public:
    InterlaceProcessor(const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls& controls,
                       const PictureTrackInfo_const_ptr& sourceTrackInfo,
                       const PictureTrackInfo_const_ptr& targetTrackInfoTemplate);
    ~InterlaceProcessor() override;

    static bool canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target);

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override { return *m_pushInput; }
    PushOutput& pushOutput() override { return *m_pushOutput; }

    bool canRefresh() const override { return true; }

private:
    class InputSink;

    void processElementUnit(DataIO::ElementUnit&& unit);
    void renderField(const DataIO::ElementUnit& unit, std::uint8_t* frame, bool firstField) const;
    void onClosed();

    PictureTrackInfo_ptr m_targetTrackInfo;
    std::uint64_t m_inputFrameSize = 0;
    std::uint64_t m_outputFrameSize = 0;
    std::unique_ptr<SingleTrackPushInput> m_pushInput;
    std::unique_ptr<SingleTrackPushOutput> m_pushOutput;
    std::unique_ptr<LintuRasterConverter> m_rasterConverter;
    /// The frame whose first field is rendered, while its second is awaited.
    DataIO::Slice m_pendingFrame;
    std::uint64_t m_receivedEditUnits = 0;
};

/// Offers the interlaced layouts at half the edit rate.
class InterlaceProcessorFactory final : public PictureTransformFactory {
public:
    InterlaceProcessorFactory() : PictureTransformFactory(L"InterlaceProcessorFactory", L"InterlaceProcessor") {}

    IPictureTransformFactory* clone() const override { return new InterlaceProcessorFactory; }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                         const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                         PictureTrackInfo_const_ptr target) const override;
};

} // namespace Vantrel::Processors
