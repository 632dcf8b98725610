#pragma once

#include "Processors/SourcePushProcessor.h"

#include <string>
#include <string_view>

namespace Vantrel::Processors::Decorators {

/// A source that wraps another and takes its place in the chain. This base forwards everything; each decorator
/// overrides what it changes. Units still flow from the innermost source straight into the sinks downstream.
///
/// A chain stacks them, from the inside: framing boxes, track remover, track inserter, metadata modifier, track
/// selector. It does so before the source is preloaded, so a decorator asks nothing about the source's output until it
/// is asked itself. None of them locks: they are set up while the chain is built.
class ProcessorDecorator : public SourcePushProcessor, public VantrelObjectHelper {
public:
    using SourcePushProcessor::processorControl;
    using SourcePushProcessor::pushOutput;

    SourcePushProcessor& decoratedProcessor() { return *m_decoratedProcessor; }
    const SourcePushProcessor& decoratedProcessor() const { return *m_decoratedProcessor; }

    const PreloadControl* preloadControl() const override;
    void breakIteration() override;
    ProcessorControl& processorControl() override;
    PushOutput& pushOutput() override;

    AssetInfo_const_ptr outputAssetInfo() const override;
    void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) override;
    bool supportsMultiCapabilities() const override;
    std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t trackIndex) const override;
    void defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo) override;
    bool supportsForceDetectBoundedEditUnitSize() const override;
    void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) override;
    std::size_t insertedTrackCount() const override;

    bool isWaiting(std::chrono::milliseconds maximumWait) override;
    bool isSourceComplete() const override;
    void signalSourceCompletion() override;
    std::uint64_t availableSourceFileSize() const override;
    std::chrono::milliseconds timeSinceLastSeenGrowing() const override;
    std::optional<MXF::SDK::Templates::Rational64> availableDuration() const override;
    std::optional<std::wstring> essenceLoss() const override;
    bool deliveredAllPromised() const override;

    void setHangDetectionInterval(std::chrono::milliseconds interval) override;
    void setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode) override;

    bool seek(const MXF::SDK::Templates::Rational64& position) override;
    void unsuppressIterating() override;

protected:
    /// Joins the decorated processor's session and takes its name, followed by the suffix.
    explicit ProcessorDecorator(const SourcePushProcessor_ptr& decorated, std::wstring_view nameSuffix = {});

private:
    const SourcePushProcessor_ptr m_decoratedProcessor;
};

/// The object's name followed by the suffix.
std::wstring suffixedName(const VantrelObject& object, std::wstring_view suffix);

/// The base of a decorator's own output. Forwards to whatever output the decorated processor has at the time.
class PushOutputDecorator : public PushOutput, public VantrelObjectHelper {
public:
    PushOutputDecorator(std::wstring name, SourcePushProcessor& decorated);

    std::size_t trackCount() const override;
    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override;
    void registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink) override;
    DataIO::ElementUnitSink_ptr outputTrackSink(std::size_t trackIndex) override;

protected:
    PushOutput& originalPushOutput() const { return m_decorated.pushOutput(); }

private:
    SourcePushProcessor& m_decorated;
};

/// A decorator's own control, or its base. Forwards to the decorated processor's.
class ProcessorControlDecorator : public ProcessorControl, public VantrelObjectHelper {
public:
    ProcessorControlDecorator(SourcePushProcessor& decorated, std::wstring_view nameSuffix);

    bool nextIteration() override;
    bool attemptToAbort() override;
    bool attemptToStopBetweenEditUnits() override;
    bool stopsBetweenEditUnits() const override;
    std::uint64_t processedEditUnitsCount() override;

private:
    SourcePushProcessor& m_decorated;
};

} // namespace Vantrel::Processors::Decorators
