#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PullPushProcessor.h"

#include <memory>

namespace Vantrel::Processors {

/// Makes full progressive frames of interlaced 8-bit planar YUV (4:2:0 or 4:2:2, mixed or separate fields) of the
/// same size. The field stored first passes unchanged; each pixel of the other keeps its value or takes the mean of
/// its neighbours in the first field, as a small motion test decides.
///
/// Active, with its own control: each iteration pulls one frame and pushes one. `attemptToAbort` and
/// `processedEditUnitsCount` may be called from any thread.
class SimpleDeinterlacingProcessor final : public PullPushProcessor,
                                           public ProcessorControl,
                                           public VantrelObjectHelper {
public:
    /// The template is only checked: the output is the source as a full frame.
    SimpleDeinterlacingProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                 const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                 const PictureTrackInfo_const_ptr& targetTrackInfoTemplate);
    ~SimpleDeinterlacingProcessor() override;

    static bool canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target);

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override;
    PushOutput& pushOutput() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Not registered: the chain builder adds it for the proxy label that wants progressive pictures of an interlaced
/// source.
class SimpleDeinterlacingProcessorFactory final : public PictureTransformFactory {
public:
    SimpleDeinterlacingProcessorFactory()
        : PictureTransformFactory(L"SimpleDeinterlacingProcessorFactory", L"SimpleDeinterlacingProcessor")
    {
    }

    IPictureTransformFactory* clone() const override { return new SimpleDeinterlacingProcessorFactory; }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls&,
                         PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target) const override;
};

} // namespace Vantrel::Processors
