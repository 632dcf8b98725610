/*
 * Runs the search for sound conversions against fake factories, so that a test decides for itself
 * which format changes exist. A test registers its factories, wraps source and target tracks in
 * one mapping and constructs a SoundProcessingStrategy from it; the plan is then read per source
 * track as a number of steps, their formats, their factories and a cost. Registration comes before
 * construction, because the constructor already maps the tracks and throws when that fails. The
 * registry is shared by the whole process, so the fixture empties it before a test and restores it
 * afterwards.
 */
#include "ChainProcessing/Strategies/SoundProcessingStrategy.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Processors/ISoundTransformFactory.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

// The search per source track with factories that change one property of a sound format.

namespace {

using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace TestSupport;

SoundTrackInfo_ptr sound(std::uint32_t channels, std::uint32_t bits = 24)
{
    SoundTrackInfo_ptr track = sampleSoundTrack(1, channels);
    track->m_quantizationBits = bits;
    // The wave data depends on rate, channels and bits, so it is rebuilt after the bits are set;
    // otherwise it would still describe the bits that the sample came with.
    track->m_waveData = SoundTrackInfoHandler::constructWaveData(track->m_audioSamplingRate, channels, bits);
    return track;
}

/// Offers what `change` makes of the input, when it makes anything.
class Change final : public ISoundTransformFactory {
public:
    using Rule = std::function<SoundTrackInfo_ptr(const SoundTrackInfo& input, const SoundTrackInfo& goal)>;

    explicit Change(Rule rule, bool refreshes = true) : m_rule(std::move(rule)), m_refreshes(refreshes) {}

    ISoundTransformFactory* clone() const override { return new Change(*this); }
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo* goal) const override
    {
        // A null result means that the rule has nothing to offer for this input, and it becomes an
        // empty list. The rule takes the goal by reference, so a goal has to be given.
        if (SoundTrackInfo_ptr made = m_rule(input, *goal))
            return {made};
        return {};
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal&, const wchar_t*, const UpstreamControls&,
                                           SoundTrackInfo_const_ptr, SoundTrackInfo_const_ptr) const override
    {
        // The tests read a strategy's plan and build no chain from it, so no processor is needed.
        return nullptr;
    }
    bool canRefresh() const override { return m_refreshes; }

private:
    Rule m_rule;
    bool m_refreshes;
};

/// To the goal's channel count, keeping the bits.
const auto toGoalChannels = [](const SoundTrackInfo& input, const SoundTrackInfo& goal) {
    // Equal counts give null, so the factory offers no step that leads back to the same format.
    return input.m_channelsCount == goal.m_channelsCount ? nullptr
                                                         : sound(goal.m_channelsCount, input.m_quantizationBits);
};
/// From the given bits to others, keeping the channels; from any but `to` when `from` is 0.
const auto toBits = [](std::uint32_t to, std::uint32_t from = 0) {
    // Both numbers are captured by value, because the rule lives on inside a Change after this
    // call returns. toBits(20, 16) makes 20 bits of 16 and offers nothing for 20 or 24; toBits(16)
    // makes 16 of whatever else comes in.
    return [to, from](const SoundTrackInfo& input, const SoundTrackInfo&) {
        const std::uint32_t bits = input.m_quantizationBits;
        return bits == to || (from && bits != from) ? nullptr : sound(input.m_channelsCount, to);
    };
};

SoundTrackMapping mappingOf(std::vector<SoundTrackInfo_ptr> sources, std::vector<SoundTrackInfo_ptr> targets)
{
    // Both track lists are replaced outright below, so a mapping can hold several sources and
    // targets, or none on either side.
    SoundTrackMapping mapping(nullptr, nullptr);
    mapping.m_sourceGroup.m_tracks.assign(sources.begin(), sources.end());
    mapping.m_targetGroup.m_tracks = std::move(targets);
    return mapping;
}

class SoundStrategy : public LibraryTest {
protected:
    // Returns the registered object itself, so that a test can recognise it as the factory of a
    // step or unregister it later. The larger priority number is preferred.
    std::shared_ptr<ISoundTransformFactory> add(Change::Rule rule, int priority = 0, bool refreshes = true)
    {
        auto factory = std::make_shared<Change>(std::move(rule), refreshes);
        SoundProcessingStrategy::registerTransformFactory(factory, priority);
        return factory;
    }

private:
    using Factories = TransformFactoryRegistry<ISoundTransformFactory>;
    /// The library's own factories, hidden while the test's are registered.
    const Factories m_saved = std::exchange(Factories::instance(), {});

public:
    // The assignment also drops whatever the test registered. Without it, later tests in this
    // process would search among these fakes instead of the library's factories.
    ~SoundStrategy() override { Factories::instance() = m_saved; }
};

TEST_F(SoundStrategy, MapsEachSourceToTheTargetAtItsFirstChannel)
{
    add(toGoalChannels);
    // toGoalChannels reaches the wanted count in one step, hence one transform per source. The
    // first mono source ends at two channels, the other three at three.
    const SoundProcessingStrategy strategy(mappingOf({sound(1), sound(1), sound(1), sound(1)}, {sound(2), sound(3)}),
                                           {});
    ASSERT_TRUE(strategy.isValid());
    ASSERT_EQ(strategy.sourceTracksCount(), 4u);
    for (const auto& [track, channels] : {std::pair{0u, 2u}, {1u, 3u}, {2u, 3u}, {3u, 3u}}) {
        ASSERT_EQ(strategy.transformsCount(track), 1u) << track;
        EXPECT_EQ(strategy.transformTargetFormat(track, 0)->m_channelsCount, channels) << track;
    }

    // A source whose first channel lies beyond every target has none.
    EXPECT_NO_THROW(SoundProcessingStrategy(mappingOf({sound(2), sound(2)}, {sound(2)}), {}));
    EXPECT_THROW_MESSAGE(SoundProcessingStrategy(mappingOf({sound(2), sound(2), sound(2)}, {sound(2)}), {}),
                         Exceptions::InvalidStructure,
                         L"Couldn't map target sound track from the provided tracks mapping.");
    // A source without a target makes the constructor throw, whereas targets without a source are
    // accepted, as the next test shows.
    EXPECT_THROW_MESSAGE(SoundProcessingStrategy(mappingOf({sound(2)}, {}), {}), Exceptions::InvalidStructure,
                         L"Couldn't map target sound track");
}

TEST_F(SoundStrategy, NeedsNothingForAnEqualTrackOrAnEmptyMapping)
{
    add(toBits(16));
    // The two tracks are separate objects with equal formats, so equality is a matter of the
    // format and not of the pointer. The factory for 16 bits could change the track, yet stays
    // unused.
    const SoundProcessingStrategy equal(mappingOf({sound(2)}, {sound(2)}), {});
    EXPECT_TRUE(equal.isValid());
    EXPECT_EQ(equal.transformsCount(0), 0u);
    EXPECT_EQ(equal.complexity(0), 0u);
    EXPECT_TRUE(SoundProcessingStrategy(mappingOf({}, {sound(2)}), {}).isValid());
}

TEST_F(SoundStrategy, NeverPassesThroughFewerBitsThanBothEnds)
{
    add(toBits(16, 24));
    add(toBits(20, 16));
    add(toBits(32, 16));
    // The one way from 24 to 20 bits leads through 16, which is less than both ends and would lose
    // precision for good. The constructor does not throw here; the failed search shows in isValid.
    EXPECT_FALSE(SoundProcessingStrategy(mappingOf({sound(1, 24)}, {sound(1, 20)}), {}).isValid());

    // Fewer bits than one of the ends are allowed.
    add(toBits(24, 32));
    // The way is 32 to 24 to 16. The 24 in the middle is less than the source's 32 but not less
    // than the target's 16, so nothing is lost that the target could hold.
    const SoundProcessingStrategy strategy(mappingOf({sound(1, 32)}, {sound(1, 16)}), {});
    EXPECT_TRUE(strategy.isValid());
    EXPECT_EQ(strategy.transformsCount(0), 2u);
}

TEST_F(SoundStrategy, ASplitCostsItsDistanceOnceForEachNarrowerTrack)
{
    add(toGoalChannels);
    const SoundTrackInfo_ptr source = sound(8);
    const SoundProcessingStrategy strategy(mappingOf({source}, {sound(1)}), {});
    ASSERT_EQ(strategy.transformsCount(0), 1u);
    // Eight tracks of one channel make up the source's eight channels, so the distance counts 8 /
    // 1 = 8 times. It is computed here by the same function, which leaves its value free to change
    // without breaking the test.
    EXPECT_EQ(strategy.complexity(0),
              1000 + 8 * SoundProcessingStrategy::formatsDistance(*source, *strategy.transformTargetFormat(0, 0)));
}

TEST_F(SoundStrategy, PrefersPriorityThenFewerStepsAndKeepsOutWhatCannotRefresh)
{
    // Two ways from 24 to 16 bits: directly, or through 20 bits with factories of priority 0.
    const auto to20 = add(toBits(20, 24));
    const auto from20 = add(toBits(16, 20));
    const auto direct = add(toBits(16, 24), -1);
    const SoundProcessingStrategy strategy(mappingOf({sound(1, 24)}, {sound(1, 16)}), {});
    ASSERT_TRUE(strategy.isValid());
    // The direct factory needs one step but has priority -1, so the two steps of priority 0 win:
    // priority is weighed before length.
    ASSERT_EQ(strategy.transformsCount(0), 2u);
    EXPECT_EQ(strategy.transformFactory(0, 0), to20);
    EXPECT_EQ(strategy.transformFactory(0, 1), from20);

    SoundProcessingStrategy::unregisterTransformFactory(direct);
    // The priority is given at registration, so the factory is taken out and put back to change
    // it. With all three at 0, the single step wins.
    SoundProcessingStrategy::registerTransformFactory(direct, 0);
    const SoundProcessingStrategy shorter(mappingOf({sound(1, 24)}, {sound(1, 16)}), {});
    ASSERT_EQ(shorter.transformsCount(0), 1u);
    EXPECT_EQ(shorter.transformFactory(0, 0), direct);

    // Neither registered nor additional, a factory that cannot follow a seek takes no part when that is needed.
    SoundProcessingSetup refreshing;
    refreshing.refreshRequired = true;
    refreshing.additionalFactories = {std::make_shared<Change>(toBits(16, 24), false)};
    // This one can refresh and would still win with its single step, so it has to go before the
    // other two are tried.
    SoundProcessingStrategy::unregisterTransformFactory(direct);
    add(toBits(16, 24), 5, false);
    // The registered factory of priority 5 and the additional one would both do the change in one
    // step. Two steps in the result therefore show that both were left out.
    const SoundProcessingStrategy seekable(mappingOf({sound(1, 24)}, {sound(1, 16)}), refreshing);
    ASSERT_EQ(seekable.transformsCount(0), 2u);
    EXPECT_EQ(seekable.transformFactory(0, 0), to20);
}

} // namespace
