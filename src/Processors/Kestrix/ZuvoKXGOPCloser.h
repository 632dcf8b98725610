#pragma once

#include "Processors/PullPushProcessor.h"

namespace Vantrel::Processors {

/// Makes a long-GOP AVC track start with an IDR picture at its start point, through the Kestrix GOP closer. Its
/// output is the input's track with the closer's origin as the frame pre-charge, which is known only once the closer
/// has seen enough input: until then the processor is not preloaded and has no output. It refuses every refresh.
class ZuvoKXGOPCloser final : public PullPushProcessor,
                              public ProcessorControl,
                              public VantrelObjectHelper,
                              public PreloadControl {
public:
    /// How long one wait for the closer may take.
    static constexpr std::uint64_t timeoutMs = 10'000;

    /// The start point is the frame pre-charge of `input`, which is needed only once the first unit arrives.
    ZuvoKXGOPCloser(const MediaSessionInternal& session, const std::wstring& name, PictureTrackInfo_const_ptr input);
    ~ZuvoKXGOPCloser() override;

    using PullPushProcessor::processorControl;
    using PullPushProcessor::pullInput;
    using PullPushProcessor::pushOutput;

    const PreloadControl* preloadControl() const override { return this; }
    ProcessorControl& processorControl() override { return *this; }
    PullInput& pullInput() override;
    /// Throws `InvalidState` until the processor is preloaded.
    PushOutput& pushOutput() override;

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override;

    bool isPreloaded() const override;
    bool preloadNeedsOutputTargets() const override { return false; }

    /// 0, and any count above them, is the CPUs that the process may use. Read when the closer is configured, at the
    /// first unit.
    void setMaxThreadsCount(std::uint32_t count);
    std::uint32_t maxThreadsCount() const;
    void setNumWorkers(std::uint32_t count);
    std::uint32_t numWorkers() const;

private:
    class Impl;

    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::Processors
