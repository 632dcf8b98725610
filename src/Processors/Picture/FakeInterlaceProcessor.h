#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PushPushProcessor.h"

#include <memory>

namespace Vantrel::Processors {

/// Lets progressive full frames pass for interlaced ones at the same edit rate: the pictures go through untouched and
/// only the output's frame layout says mixed fields or a single field. Passive, with no state of its own.
class FakeInterlaceProcessor final : public PushPushProcessor, public VantrelObjectHelper {
public:
    /// The toggle for mixed fields at the same edit rate is read here.
    FakeInterlaceProcessor(const MediaSessionInternal& session, const std::wstring& name,
                           const UpstreamControls& controls, const PictureTrackInfo_const_ptr& sourceTrackInfo,
                           const PictureTrackInfo_const_ptr& targetTrackInfoTemplate);
    ~FakeInterlaceProcessor() override;

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override;
    PushOutput& pushOutput() override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Offers mixed fields (while the toggle allows them) and a single field, at the source's edit rate.
class FakeInterlaceProcessorFactory final : public PictureTransformFactory {
public:
    FakeInterlaceProcessorFactory()
        : PictureTransformFactory(L"FakeInterlaceProcessorFactory", L"FakeInterlaceProcessor")
    {
    }

    IPictureTransformFactory* clone() const override { return new FakeInterlaceProcessorFactory; }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                         const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                         PictureTrackInfo_const_ptr target) const override;
};

} // namespace Vantrel::Processors
