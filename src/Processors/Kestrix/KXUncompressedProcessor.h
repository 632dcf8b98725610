#pragma once

#include "DataFormats/KXDataFormatMapping.h"
#include "Processors/IPictureTransformFactory.h"
#include "Processors/PullPushProcessor.h"

namespace Vantrel::Processors {

/// What sets the two uncompressed Kestrix transforms apart.
struct KXUncompressedTransformKind {
    KXPictureMapping_ptr (*createMapping)(const PictureTrackInfo& source, const PictureTrackInfo& target);
    const wchar_t* noMappingMessage;
    /// The filter maps the active area of the source onto its own geometry.
    bool carriesActiveArea;
};

/// An active processor that changes uncompressed pictures through a Kestrix transform driver. The mapping, and so the
/// output track, is chosen when it is built; the driver is set up with the first unit. It follows a refresh that
/// changes only the frame pre-charge, which may come from another thread, by throwing away the frames in the driver.
class KXUncompressedProcessor : public PullPushProcessor, public ProcessorControl, public VantrelObjectHelper {
public:
    ~KXUncompressedProcessor() override;

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;

    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override;
    PushOutput& pushOutput() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

    void setMaxThreadsCount(std::uint32_t count);
    std::uint32_t maxThreadsCount() const;
    void setNumWorkers(std::uint32_t count);
    std::uint32_t numWorkers() const;

protected:
    /// Throws `OperationNotAllowed` with the kind's message when Kestrix has no such transform.
    KXUncompressedProcessor(const MediaSessionInternal& session, const std::wstring& name,
                            PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target,
                            const KXUncompressedTransformKind& kind);

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Changes the colour model of pictures, keeping their raster and alpha.
class ZuvoKXColorModelConverter final : public KXUncompressedProcessor {
public:
    /// Throws `InvalidValue` or `InvalidFormat` for tracks between which it converts nothing.
    ZuvoKXColorModelConverter(const MediaSessionInternal& session, const std::wstring& name,
                              PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target);

    /// Both uncompressed, of one stored raster, both with alpha or neither, in different colour models.
    static bool canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target);
};

/// Changes the layout, depth, subsampling or field storage of pictures in one colour model.
class ZuvoKXFilterProcessor final : public KXUncompressedProcessor {
public:
    ZuvoKXFilterProcessor(const MediaSessionInternal& session, const std::wstring& name,
                          PictureTrackInfo_const_ptr source, PictureTrackInfo_const_ptr target);
};

class ZuvoKXColorModelConverterFactory final : public ChainProcessing::IPictureTransformFactory {
public:
    IPictureTransformFactory* clone() const override { return new ZuvoKXColorModelConverterFactory; }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo&) const override { return {}; }
    /// With a goal, only its colour model, and its recommendation if it names one.
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
};

class ZuvoKXFilterProcessorFactory final : public ChainProcessing::IPictureTransformFactory {
public:
    IPictureTransformFactory* clone() const override { return new ZuvoKXFilterProcessorFactory; }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo&) const override { return {}; }
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
};

} // namespace Vantrel::Processors
