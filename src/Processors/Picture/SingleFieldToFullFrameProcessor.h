#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PushPushProcessor.h"

#include <memory>

namespace Vantrel::Processors {

/// Lets single-field pictures pass for full frames of the same size: the frames go through untouched and only the
/// output's description changes (full frame, topness 1, no field dominance). Passive.
class SingleFieldToFullFrameProcessor final : public PushPushProcessor, public VantrelObjectHelper {
public:
    SingleFieldToFullFrameProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                    const UpstreamControls& controls, const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                    const PictureTrackInfo_const_ptr& targetTrackInfoTemplate);
    ~SingleFieldToFullFrameProcessor() override;

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override;
    PushOutput& pushOutput() override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Not registered: the chain builder adds it for the proxy labels whose encoder takes only progressive pictures.
class SingleFieldToFullFrameProcessorFactory final : public PictureTransformFactory {
public:
    SingleFieldToFullFrameProcessorFactory()
        : PictureTransformFactory(L"SingleFieldToFullFrameProcessorFactory", L"SingleFieldToFullFrameProcessor")
    {
    }

    IPictureTransformFactory* clone() const override { return new SingleFieldToFullFrameProcessorFactory; }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                         const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                         PictureTrackInfo_const_ptr target) const override;
};

} // namespace Vantrel::Processors
