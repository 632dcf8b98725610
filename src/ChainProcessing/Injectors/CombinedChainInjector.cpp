/*
 * Runs nested injectors one after another, the output of one becoming the input of the next. An
 * injector leaves the queue when its turn comes, so the queue has to be filled before
 * `setupInputLayer`. Then `completeInputLayer` is called once and `buildNextLayer` for as long as
 * the result is true, after which `processingOutput` may be read. When an injector finishes, its
 * successor is started in the same layer if its inputs can be connected.
 */
#include "ChainProcessing/Injectors/CombinedChainInjector.h"

#include "ChainProcessing/ChainHelper.h"
#include "Kiv/Assert.h"

#include <algorithm>
#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

// Refusing null on entry lets the other methods use the queued injectors without testing them.
std::unique_ptr<IChainInjector> checked(std::unique_ptr<IChainInjector> injector)
{
    KIV_ENFORCE(injector != nullptr, InvalidValue, L"Empty injector is not expected.");
    return injector;
}

} // namespace

void CombinedChainInjector::push_back(std::unique_ptr<IChainInjector> injector)
{
    m_injectors.push_back(checked(std::move(injector)));
}

void CombinedChainInjector::push_front(std::unique_ptr<IChainInjector> injector)
{
    m_injectors.push_front(checked(std::move(injector)));
}

IChainInjector& CombinedChainInjector::nestedInjector(std::size_t index)
{
    return const_cast<IChainInjector&>(std::as_const(*this).nestedInjector(index));
}

const IChainInjector& CombinedChainInjector::nestedInjector(std::size_t index) const
{
    // The index counts the injectors still queued: once the first of three has started, index 0 is
    // the second.
    KIV_ENFORCE(index < m_injectors.size(), IndexOutOfBounds,
                L"CombinedChainInjector doesn't have enough nested injectors.");
    return *m_injectors[index];
}

bool CombinedChainInjector::computeTrackComplexity(const EssenceTrackInfo_const_ptr& input,
                                                   EssenceTrackInfo_const_ptr& output, int& complexity) const
{
    complexity = 0;
    bool accepted = true;
    EssenceTrackInfo_const_ptr current = input;
    // A refusal does not end the loop, so the later injectors still pass the format along. With
    // ratings 2, refused and 3 the complexity is 5 and the result false.
    for (const auto& injector : m_injectors) {
        int stepComplexity = 0;
        if (injector->computeTrackComplexity(current, output, stepComplexity))
            complexity += stepComplexity;
        else
            accepted = false;
        // A null output is taken to mean that the format is unchanged.
        if (!output)
            output = current;
        current = output;
    }
    return accepted;
}

void CombinedChainInjector::setupInputLayer(const ProcessorList& inputProcessors)
{
    KIV_ENFORCE(!inputProcessors.empty(), InvalidValue, L"Empty input processors set is not expected.");
    KIV_ENFORCE(!m_injectors.empty(), InvalidState, L"No nested injectors has been added yet.");
    m_currentInputProcessors = inputProcessors;
}

bool CombinedChainInjector::completeInputLayer(LayerObjects& layer)
{
    enforceSetUp();
    m_finished = switchNextInjector(layer);
    return !m_finished;
}

bool CombinedChainInjector::buildNextLayer(LayerObjects& layer)
{
    enforceSetUp();
    KIV_ENFORCE(!m_finished, InvalidState,
                L"Injector has already finished building layers - no more buildNextLayer calls expected.");
    KIV_ENFORCE(m_currentInjector != nullptr, InvalidState, L"completeInputLayer has not been called yet.");

    // An injector whose inputs were not ready when its turn came has been set up only, so its
    // first call must be `completeInputLayer`. The exchange records that, and later calls go to
    // `buildNextLayer`.
    const bool needsMore = std::exchange(m_inputLayerCompleted, true) ? m_currentInjector->buildNextLayer(layer)
                                                                      : m_currentInjector->completeInputLayer(layer);
    if (!needsMore)
        m_finished = switchNextInjector(layer);
    return !m_finished;
}

ProcessorList CombinedChainInjector::processingOutput() const
{
    // Before the end `m_output` may hold the result of an intermediate injector, so reading it
    // then throws.
    KIV_ENFORCE(m_finished, InvalidState, L"No output is ready yet since injector has not finished building yet.");
    return m_output;
}

ProcessorList CombinedChainInjector::earlyOutput() const
{
    // An injector still waiting to complete its input layer has no early output to ask for.
    return m_inputLayerCompleted ? m_currentInjector->earlyOutput() : ProcessorList{};
}

void CombinedChainInjector::enforceSetUp() const
{
    KIV_ENFORCE(!m_currentInputProcessors.empty(), InvalidState, L"setupInputLayer has not been called yet.");
}

/// Starts injectors until one needs a further layer. True when all are done.
bool CombinedChainInjector::switchNextInjector(LayerObjects& layer)
{
    // The finished injector's output has to be taken before the next one replaces it. On the first
    // call there is none, and the inputs stay as they were set.
    takeCurrentOutput();
    while (!m_injectors.empty()) {
        m_currentInjector = std::move(m_injectors.front());
        m_injectors.pop_front();

        m_inputLayerCompleted = inputsAreConnectable(layer);
        m_currentInjector->setupInputLayer(m_currentInputProcessors);
        // If the inputs are not ready, the injector is left set up and `buildNextLayer` completes
        // its input layer later. If they are, true from `completeInputLayer` means that it needs
        // another layer.
        if (!m_inputLayerCompleted || m_currentInjector->completeInputLayer(layer))
            return false;
        takeCurrentOutput();
    }
    return true;
}

void CombinedChainInjector::takeCurrentOutput()
{
    if (!m_currentInjector)
        return;
    // An injector that placed nothing returns an empty list. Its successor then reads the same
    // inputs as it did, and `m_output` keeps the last result that was not empty.
    if (const ProcessorList output = m_currentInjector->processingOutput(); !output.empty())
        m_currentInputProcessors = m_output = output;
}

/// An input that is ready cannot wait for a later one, because it would run without a sink while that preloads.
bool CombinedChainInjector::inputsAreConnectable(const LayerObjects& layer) const
{
    const auto& inputs = m_currentInputProcessors;
    const auto firstWaiting = std::find_if(inputs.begin(), inputs.end(), [&](const Processor_ptr& processor) {
        return !ChainHelper::canConnectOutput(*processor, layer);
    });
    // If the first input is ready and the second is not, this throws.
    KIV_ENFORCE(firstWaiting == inputs.end() || firstWaiting == inputs.begin(), InvalidStructure, L"");
    return firstWaiting == inputs.end();
}

std::unique_ptr<IChainInjector> combine(std::unique_ptr<IChainInjector> first, std::unique_ptr<IChainInjector> second)
{
    // With one of the two missing the other is returned unwrapped, and with both missing the
    // result is null.
    if (!first || !second)
        return first ? std::move(first) : std::move(second);

    auto both = std::make_unique<CombinedChainInjector>();
    both->push_back(std::move(first));
    both->push_back(std::move(second));
    return both;
}

} // namespace Vantrel::ChainProcessing
