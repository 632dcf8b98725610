/*
 * Finds a chain of transforms for each source track of a mapping. The constructor picks each
 * track's target by counting source channels, then runs a search that extends the cheapest open
 * chain by every format the factories offer. The search stores whole chains and does not remember
 * formats already seen, so the limit on detours is what bounds it. The accessors read the finished
 * chains by track and step.
 */
#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"

#include "ChainProcessing/Strategies/WorkingFactories.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/SoundTrackInfo.h"

#include <map>

namespace Vantrel::ChainProcessing {

namespace {

using Registry = TransformFactoryRegistry<ISoundTransformFactory>;
using Factories = WorkingFactories<ISoundTransformFactory>;

constexpr std::uint32_t encodingChange = 10;
// A flat charge that favours short chains: one step over a distance of 900 costs 1900, and two
// steps over no distance cost 2000.
constexpr std::uint64_t complexityPerStep = 1000;
/// How many steps of a chain need not bring it closer to its target. This limit is what makes a search end.
constexpr int mostDetours = 3;

/// Of a chain; the smaller is the better.
struct ProcessingCost {
    // Starts at 0 and is only ever lowered by the steps: factories of priority 5 and -2 give -2,
    // and one of priority 5 alone gives 0.
    int priority = 0;
    std::uint64_t complexity = 0;

    bool operator<(const ProcessingCost& other) const
    {
        // The higher priority sorts first, so {0, 5000} comes before {-1, 1000}.
        return priority != other.priority ? priority > other.priority : complexity < other.complexity;
    }
};

/// The target of the source that begins at a channel: the first that begins there or later, or else the last.
const SoundTrackInfo& mappedTargetTemplate(const std::vector<SoundTrackInfo_ptr>& targets, std::uint64_t firstChannel)
{
    // Targets of 2, 2 and 4 channels begin at 0, 2 and 4. A source that begins at 2 gets the
    // second, one at 3 the third, one at 5 to 8 the last, and one at 9 throws.
    std::uint64_t offset = 0;
    for (const SoundTrackInfo_ptr& target : targets) {
        if (offset >= firstChannel)
            return *target;
        offset += target->m_channelsCount;
    }
    if (targets.empty() || firstChannel > offset)
        KIV_THROW(InvalidStructure, L"Couldn't map target sound track from the provided tracks mapping.");
    return *targets.back();
}

} // namespace

/// The steps from one source track towards its target.
struct SoundProcessingStrategy::ProcessingChain {
    struct Step {
        std::shared_ptr<ISoundTransformFactory> factory;
        SoundTrackInfo_ptr targetFormat;
    };

    SoundTrackInfo_const_ptr source;
    // From the current format to the target; 0 makes the chain complete.
    std::uint32_t remainingDistance;
    std::vector<Step> steps = {};
    ProcessingCost cost = {};
    int detours = 0; ///< The first step always counts as one.

    const SoundTrackInfo& currentFormat() const { return steps.empty() ? *source : *steps.back().targetFormat; }
    bool isComplete() const { return remainingDistance == 0; }
};

/// The best-first search for the chain of one track.
class SoundProcessingStrategy::Search {
public:
    // A source that already matches gives a complete best chain at no cost. No open chain can beat
    // that, so `run` returns it without asking a factory.
    Search(const Factories& factories, const SoundTrackInfo_const_ptr& source, const SoundTrackInfo& target)
        : m_factories(factories), m_source(*source), m_target(target), m_best{source, formatsDistance(*source, target)}
    {
    }

    /// A chain without steps when there is no way.
    ProcessingChain run()
    {
        m_open.emplace(m_best.cost, m_best);
        // Steps only add complexity and lower priority. Once the first open chain cannot beat the
        // best complete one, none behind it can.
        while (!m_open.empty() && beatsBest(m_open.begin()->first)) {
            const ProcessingChain chain = std::move(m_open.extract(m_open.begin()).mapped());
            expand(chain);
        }
        return m_best;
    }

private:
    // Until a complete chain is found, every open chain is worth extending.
    bool beatsBest(const ProcessingCost& cost) const { return !m_best.isComplete() || cost < m_best.cost; }

    void expand(const ProcessingChain& chain)
    {
        for (const Registry::Entry& entry : m_factories) {
            for (const SoundTrackInfo_ptr& format : entry.m_factory->capabilities(chain.currentFormat(), &m_target)) {
                if (!losesSound(*format))
                    consider(extended(chain, entry, format));
            }
        }
    }

    // The limit is the smaller depth of source and target: from 24 to 16 bits, a format of 16
    // passes and one of 8 does not. Refusing formats without channels for a source that has some
    // also keeps the division in `extended` from meeting a zero.
    bool losesSound(const SoundTrackInfo& format) const
    {
        return format.m_quantizationBits < std::min(m_source.m_quantizationBits, m_target.m_quantizationBits) ||
               (format.m_channelsCount == 0 && m_source.m_channelsCount != 0);
    }

    ProcessingChain extended(ProcessingChain chain, const Registry::Entry& entry,
                             const SoundTrackInfo_ptr& format) const
    {
        // After a split, a step is needed once for each of the narrower tracks.
        const std::uint64_t instances =
            format->m_channelsCount < m_source.m_channelsCount ? m_source.m_channelsCount / format->m_channelsCount : 1;
        // Has to read the current format before the new step is added. From 8 source channels, a
        // format of 2 needs 4 instances, so a distance of 5 adds 1000 + 4 * 5 = 1020.
        chain.cost.complexity += complexityPerStep + instances * formatsDistance(chain.currentFormat(), *format);
        chain.cost.priority = std::min(chain.cost.priority, entry.m_priority);

        const std::uint32_t remainingDistance = formatsDistance(*format, m_target);
        // Compares with the old distance, which is overwritten only afterwards. From a distance of
        // 20, steps that leave 20, 25 and 10 bring the count to 1, 2 and 2.
        if (chain.steps.empty() || remainingDistance >= chain.remainingDistance)
            ++chain.detours;
        chain.remainingDistance = remainingDistance;
        chain.steps.push_back({entry.m_factory, format});
        return chain;
    }

    void consider(ProcessingChain chain)
    {
        // Applies to complete chains too. Steps that are no detours strictly lower an unsigned
        // distance, so their number is bounded as well.
        if (chain.detours > mostDetours)
            return;
        const ProcessingCost cost = chain.cost;
        if (!chain.isComplete())
            m_open.emplace(cost, std::move(chain));
        else if (beatsBest(cost))
            m_best = std::move(chain);
    }

    const Factories& m_factories;
    const SoundTrackInfo& m_source;
    const SoundTrackInfo& m_target;
    ProcessingChain m_best;
    std::multimap<ProcessingCost, ProcessingChain> m_open;
};

SoundProcessingStrategy::SoundProcessingStrategy(const SoundTrackMapping& mapping, const SoundProcessingSetup& setup)
{
    // Set up once for all tracks. The chains share ownership of the factories they use, which
    // therefore outlive this list.
    const Factories factories = setupTransformFactories<ISoundTransformFactory, ISoundEncodeTransformFactory>(
        setup.refreshRequired, setup.targetLabel, setup.additionalFactories);

    std::uint64_t firstChannel = 0;
    for (const SoundTrackInfo_const_ptr& source : mapping.m_sourceGroup.m_tracks) {
        const SoundTrackInfo& target = mappedTargetTemplate(mapping.m_targetGroup.m_tracks, firstChannel);
        m_chains.push_back(Search(factories, source, target).run());
        // Advances by source channels, not target channels: against two stereo targets, mono
        // sources begin at 0 and 1 and get the first and the second target.
        firstChannel += source->m_channelsCount;
    }
}

// Defined here because the header only declares `ProcessingChain`, and destroying the vector needs
// the complete type.
SoundProcessingStrategy::~SoundProcessingStrategy() = default;

// Also true for a mapping without source tracks.
bool SoundProcessingStrategy::isValid() const
{
    return std::all_of(m_chains.begin(), m_chains.end(), [](const auto& chain) { return chain.isComplete(); });
}

std::size_t SoundProcessingStrategy::sourceTracksCount() const
{
    return m_chains.size();
}

SoundTrackInfo_const_ptr SoundProcessingStrategy::sourceTrack(std::size_t track) const
{
    return m_chains.at(track).source;
}

// Keeps the low 32 bits of the 64-bit sum. A track without a way reports 0, as its chain has no
// steps.
std::uint32_t SoundProcessingStrategy::complexity(std::size_t track) const
{
    return static_cast<std::uint32_t>(m_chains.at(track).cost.complexity);
}

std::size_t SoundProcessingStrategy::transformsCount(std::size_t track) const
{
    return m_chains.at(track).steps.size();
}

SoundTrackInfo_ptr SoundProcessingStrategy::transformTargetFormat(std::size_t track, std::size_t step) const
{
    return m_chains.at(track).steps.at(step).targetFormat;
}

std::shared_ptr<ISoundTransformFactory> SoundProcessingStrategy::transformFactory(std::size_t track,
                                                                                  std::size_t step) const
{
    return m_chains.at(track).steps.at(step).factory;
}

// With equal samples, a different encoding alone gives 10, so the chain still needs a step that
// changes the encoding.
std::uint32_t SoundProcessingStrategy::formatsDistance(const SoundTrackInfo& candidate, const SoundTrackInfo& wanted)
{
    return SoundTrackInfoHandler::computeUncompressedDistance(candidate, wanted) +
           (candidate.m_soundEssenceEncoding != wanted.m_soundEssenceEncoding ? encodingChange : 0);
}

// Strategies that already exist are unaffected, as each took its own list of factories when it was
// constructed.
void SoundProcessingStrategy::registerTransformFactory(std::shared_ptr<ISoundTransformFactory> factory, int priority)
{
    Registry::instance().add(std::move(factory), priority);
}

void SoundProcessingStrategy::unregisterTransformFactory(const std::shared_ptr<ISoundTransformFactory>& factory)
{
    Registry::instance().remove(factory);
}

} // namespace Vantrel::ChainProcessing
