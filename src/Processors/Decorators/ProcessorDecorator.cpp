/*
 * Passes each call one layer down, so that in a stack of decorators a request travels inwards
 * until a layer answers it itself or the innermost source does. The processor base keeps a
 * SourcePushProcessor_ptr to the next layer, while the bases for outputs and controls keep plain
 * references and look up its output or control at each call. Nothing is cached here, so what a
 * layer reports follows the layer beneath it.
 */
#include "Processors/Decorators/ProcessorDecorator.h"

namespace Vantrel::Processors::Decorators {

// Appends to a copy, so the object keeps its own name. Suffixes pile up through a stack: a source
// "A" under a metadata modifier gives "A_MetadataModifier", and a further layer adds its suffix
// after that.
std::wstring suffixedName(const VantrelObject& object, std::wstring_view suffix)
{
    return std::wstring(object.objectName()).append(suffix);
}

// Bases are built before members, so both read the `decorated` parameter; m_decoratedProcessor is
// not set yet at that point. The pointer must not be null, as it is dereferenced here.
ProcessorDecorator::ProcessorDecorator(const SourcePushProcessor_ptr& decorated, std::wstring_view nameSuffix)
    : SourcePushProcessor(decorated->session()), VantrelObjectHelper(suffixedName(*decorated, nameSuffix)),
      m_decoratedProcessor(decorated)
{
}

const PreloadControl* ProcessorDecorator::preloadControl() const
{
    return m_decoratedProcessor->preloadControl();
}

void ProcessorDecorator::breakIteration()
{
    m_decoratedProcessor->breakIteration();
}

// The caller drives the decorated control directly, past this layer. A decorator with work to do
// in each iteration must return a control of its own, as the track inserter does.
ProcessorControl& ProcessorDecorator::processorControl()
{
    return m_decoratedProcessor->processorControl();
}

PushOutput& ProcessorDecorator::pushOutput()
{
    return m_decoratedProcessor->pushOutput();
}

AssetInfo_const_ptr ProcessorDecorator::outputAssetInfo() const
{
    return m_decoratedProcessor->outputAssetInfo();
}

void ProcessorDecorator::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    m_decoratedProcessor->setOverrides(std::move(overrides));
}

bool ProcessorDecorator::supportsMultiCapabilities() const
{
    return m_decoratedProcessor->supportsMultiCapabilities();
}

// The index goes down unchanged, which holds only while both layers number their tracks alike. A
// decorator that adds tracks has to tell them apart first: over two source tracks, the inserter
// forwards 0 and 1 and handles 2 itself.
std::vector<EssenceTrackInfo_const_ptr> ProcessorDecorator::outputCapabilities(std::size_t trackIndex) const
{
    return m_decoratedProcessor->outputCapabilities(trackIndex);
}

void ProcessorDecorator::defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo)
{
    m_decoratedProcessor->defineOutput(trackIndex, std::move(preferredTrackInfo));
}

bool ProcessorDecorator::supportsForceDetectBoundedEditUnitSize() const
{
    return m_decoratedProcessor->supportsForceDetectBoundedEditUnitSize();
}

void ProcessorDecorator::forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules)
{
    m_decoratedProcessor->forceDetectBoundedEditUnitSize(rules);
}

// Passing the count on keeps tracks added by deeper layers visible; an inserter adds its own to
// it.
std::size_t ProcessorDecorator::insertedTrackCount() const
{
    return m_decoratedProcessor->insertedTrackCount();
}

bool ProcessorDecorator::isWaiting(std::chrono::milliseconds maximumWait)
{
    return m_decoratedProcessor->isWaiting(maximumWait);
}

bool ProcessorDecorator::isSourceComplete() const
{
    return m_decoratedProcessor->isSourceComplete();
}

void ProcessorDecorator::signalSourceCompletion()
{
    m_decoratedProcessor->signalSourceCompletion();
}

std::uint64_t ProcessorDecorator::availableSourceFileSize() const
{
    return m_decoratedProcessor->availableSourceFileSize();
}

std::chrono::milliseconds ProcessorDecorator::timeSinceLastSeenGrowing() const
{
    return m_decoratedProcessor->timeSinceLastSeenGrowing();
}

std::optional<std::wstring> ProcessorDecorator::essenceLoss() const
{
    return m_decoratedProcessor->essenceLoss();
}

bool ProcessorDecorator::deliveredAllPromised() const
{
    return m_decoratedProcessor->deliveredAllPromised();
}

std::optional<MXF::SDK::Templates::Rational64> ProcessorDecorator::availableDuration() const
{
    return m_decoratedProcessor->availableDuration();
}

void ProcessorDecorator::setHangDetectionInterval(std::chrono::milliseconds interval)
{
    m_decoratedProcessor->setHangDetectionInterval(interval);
}

void ProcessorDecorator::setMemoryProfileMode(ChainProcessing::MemoryProfileMode mode)
{
    m_decoratedProcessor->setMemoryProfileMode(mode);
}

bool ProcessorDecorator::seek(const MXF::SDK::Templates::Rational64& position)
{
    return m_decoratedProcessor->seek(position);
}

void ProcessorDecorator::unsuppressIterating()
{
    m_decoratedProcessor->unsuppressIterating();
}

// Holds a reference without ownership, so the decorated processor must outlive this object.
PushOutputDecorator::PushOutputDecorator(std::wstring name, SourcePushProcessor& decorated)
    : VantrelObjectHelper(std::move(name)), m_decorated(decorated)
{
}

std::size_t PushOutputDecorator::trackCount() const
{
    return originalPushOutput().trackCount();
}

EssenceTrackInfo_const_ptr PushOutputDecorator::trackInfo(std::size_t trackIndex) const
{
    return originalPushOutput().trackInfo(trackIndex);
}

void PushOutputDecorator::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    originalPushOutput().registerOutputTrackSink(trackIndex, std::move(sink));
}

DataIO::ElementUnitSink_ptr PushOutputDecorator::outputTrackSink(std::size_t trackIndex)
{
    return originalPushOutput().outputTrackSink(trackIndex);
}

ProcessorControlDecorator::ProcessorControlDecorator(SourcePushProcessor& decorated, std::wstring_view nameSuffix)
    : VantrelObjectHelper(suffixedName(decorated, nameSuffix)), m_decorated(decorated)
{
}

// Goes through processorControl(), so where the decorated processor has a decorating control of
// its own, that control's iteration runs inside this one.
bool ProcessorControlDecorator::nextIteration()
{
    return m_decorated.processorControl().nextIteration();
}

bool ProcessorControlDecorator::attemptToAbort()
{
    return m_decorated.processorControl().attemptToAbort();
}

bool ProcessorControlDecorator::attemptToStopBetweenEditUnits()
{
    return m_decorated.processorControl().attemptToStopBetweenEditUnits();
}

bool ProcessorControlDecorator::stopsBetweenEditUnits() const
{
    return m_decorated.processorControl().stopsBetweenEditUnits();
}

std::uint64_t ProcessorControlDecorator::processedEditUnitsCount()
{
    return m_decorated.processorControl().processedEditUnitsCount();
}

} // namespace Vantrel::Processors::Decorators
