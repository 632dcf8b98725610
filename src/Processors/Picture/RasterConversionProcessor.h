#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/Picture/LintuRasterConverter.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PullPushProcessor.h"

#include <memory>

namespace Vantrel::Processors {

class MultithreadedTransformControl;
class SingleTrackPushOutput;
class RasterConversionOperator;

/// Changes the raster and the component type of an uncompressed picture track, four frames at a time, and keeps the
/// component order, the chroma subsampling, alpha, the aspect ratio and the interlacing class. Frames leave in the
/// order in which they came.
///
/// A refresh announces the output that the new input gives, but frames are still converted, and measured, as the
/// formats of construction say.
class RasterConversionProcessor final : public PullPushProcessor, public VantrelObjectHelper {
public:
    /// `outputTemplate` gives the raster and the pixel format; everything else comes from the input.
    RasterConversionProcessor(const MediaSessionInternal& session, const std::wstring& name,
                              const PictureTrackInfo_const_ptr& inputTrackInfo,
                              const PictureTrackInfo_const_ptr& outputTemplate);
    ~RasterConversionProcessor() override;

    static bool canHandle(const PictureTrackInfo& input, const PictureTrackInfo& output);

    /// Before the chain runs: the workers read it without a lock.
    void setRenderQuality(LintuRasterConverter::RenderQuality quality);

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;

    ProcessorControl& processorControl() override;
    PullInput& pullInput() override { return *m_pullInput; }
    PushOutput& pushOutput() override;

private:
    class CustomRefreshListener;

    std::unique_ptr<LintuRasterConverter> m_converter;
    std::shared_ptr<RasterConversionOperator> m_operator;
    std::shared_ptr<PullInput> m_pullInput;
    std::shared_ptr<SingleTrackPushOutput> m_pushOutput;
    std::unique_ptr<CustomRefreshListener> m_refreshListener;
    std::unique_ptr<MultithreadedTransformControl> m_transformControl;
};

/// Offers, towards a wanted format, first its raster and then its component type.
class RasterConversionProcessorFactory final : public PictureTransformFactory {
public:
    RasterConversionProcessorFactory()
        : PictureTransformFactory(L"RasterConversionProcessorFactory", L"RasterConversionProcessor")
    {
    }

    IPictureTransformFactory* clone() const override { return new RasterConversionProcessorFactory; }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls&,
                         PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target) const override;
};

} // namespace Vantrel::Processors
