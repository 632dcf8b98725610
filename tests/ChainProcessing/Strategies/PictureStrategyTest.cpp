/*
 * Tests how the picture strategy picks a chain of transform factories between two formats, and how
 * the registry orders such factories. The test factories only answer which formats they take and
 * make; the strategy resolves its path on construction, and the tests read the chosen factories
 * and the formats between them back from it. A factory therefore has to be registered, or passed
 * in the setup, before the strategy that should use it is constructed. The registry instance is
 * shared, so the fixture empties it first and puts the old content back at the end.
 */
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"
#include "Processors/IPictureTransformFactory.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SampleAssets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The search with factories that each turn one encoding into another, so that only priorities and costs decide.

namespace {

using namespace Vantrel;
using namespace TestSupport;
using namespace Vantrel::ChainProcessing;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;

constexpr Encoding xdcam = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_50;
constexpr Encoding prores = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_PRORES_422;
constexpr Encoding plain = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
constexpr Encoding dv = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_IEC_DV;
// Neither factory of the fixture makes this encoding, so it is out of reach until a test adds one
// that does.
constexpr Encoding nobodyMakes = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_VC3_1235;

// Tracks made here differ in their encoding alone, so two calls with the same encoding describe
// equal formats, for which the strategy needs no step.
PictureTrackInfo_ptr picture(Encoding encoding)
{
    PictureTrackInfo_ptr track = TestSupport::samplePictureTrack(1);
    track->m_pictureEssenceEncoding = encoding;
    return track;
}

/// Makes `to` of `from`, and nothing else.
class OneStep final : public IPictureTransformFactory {
public:
    OneStep(Encoding from, Encoding to, bool refreshes = true) : m_from(from), m_to(to), m_refreshes(refreshes) {}

    IPictureTransformFactory* clone() const override { return new OneStep(*this); }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override
    {
        return offer(output, m_to, m_from);
    }
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo*) const override
    {
        return offer(input, m_from, m_to);
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal&, const wchar_t*, const UpstreamControls&,
                                           PictureTrackInfo_const_ptr, PictureTrackInfo_const_ptr) const override
    {
        // No processor is needed: the tests look at the chosen steps and formats and never run a
        // chain.
        return nullptr;
    }
    bool canRefresh() const override { return m_refreshes; }

private:
    // Serves both directions, with the two encodings swapped by the caller. For the step from
    // xdcam to plain, targetCapabilities turns a given xdcam track into plain, and
    // sourceCapabilities turns a given plain track into xdcam. An encoding other than `known`
    // gives an empty list, which means that this step cannot be used there. Everything but the
    // encoding is kept from the given track.
    static std::list<PictureTrackInfo_ptr> offer(const PictureTrackInfo& given, Encoding known, Encoding made)
    {
        if (given.m_pictureEssenceEncoding != known)
            return {};
        PictureTrackInfo_ptr result = given.clone();
        result->m_pictureEssenceEncoding = made;
        return {result};
    }

    Encoding m_from;
    Encoding m_to;
    bool m_refreshes;
};

PictureTrackInfo_ptr picture(Encoding encoding, std::uint32_t bits, std::uint32_t width = 1920)
{
    PictureTrackInfo_ptr track = picture(encoding);
    track->m_compressedData->m_componentDepth = bits;
    // The three widths move together, as they do in DepthStep::withSamples; otherwise a format
    // offered by a step could differ from the target in a width that no step changes.
    track->m_storedWidth = track->m_sampledWidth = track->m_displayWidth = width;
    return track;
}

/// Makes `to` of `from` in any of `fromBits`: in each of `toBits`, where 0 keeps the depth, and `toWidth` pixels wide,
/// where 0 keeps the width.
class DepthStep final : public IPictureTransformFactory {
public:
    DepthStep(Encoding from, std::vector<std::uint32_t> fromBits, Encoding to, std::vector<std::uint32_t> toBits,
              std::uint32_t toWidth = 0)
        : m_from(from), m_fromBits(std::move(fromBits)), m_to(to), m_toBits(std::move(toBits)), m_toWidth(toWidth)
    {
    }

    IPictureTransformFactory* clone() const override { return new DepthStep(*this); }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override
    {
        std::list<PictureTrackInfo_ptr> offers;
        if (output.m_pictureEssenceEncoding == m_to && std::ranges::count(m_toBits, bitsOf(output)) != 0)
            for (const std::uint32_t bits : m_fromBits)
                offers.push_back(withSamples(output, m_from, bits, output.m_displayWidth));
        return offers;
    }
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo*) const override
    {
        std::list<PictureTrackInfo_ptr> offers;
        // Both the encoding and the depth have to match, or nothing is offered. Each entry of
        // `m_toBits` then gives one offer: a filter from 8 bits with {8, 10} and width 3840 offers
        // two tracks of that width, one in 8 and one in 10 bits, and leaves the choice to the
        // strategy.
        if (input.m_pictureEssenceEncoding == m_from && std::ranges::count(m_fromBits, bitsOf(input)) != 0)
            for (const std::uint32_t bits : m_toBits)
                offers.push_back(withSamples(input, m_to, bits != 0 ? bits : bitsOf(input),
                                             m_toWidth != 0 ? m_toWidth : input.m_displayWidth));
        return offers;
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal&, const wchar_t*, const UpstreamControls&,
                                           PictureTrackInfo_const_ptr, PictureTrackInfo_const_ptr) const override
    {
        return nullptr;
    }
    bool canRefresh() const override { return true; }

private:
    static std::uint32_t bitsOf(const PictureTrackInfo& track) { return track.m_compressedData->m_componentDepth; }
    static PictureTrackInfo_ptr withSamples(const PictureTrackInfo& given, Encoding encoding, std::uint32_t bits,
                                            std::uint32_t width)
    {
        PictureTrackInfo_ptr result = given.clone();
        result->m_pictureEssenceEncoding = encoding;
        // The depth lies in the object behind m_compressedData, so the result has to be a clone
        // with its own; the given track must stay as it is for the next offer.
        result->m_compressedData->m_componentDepth = bits;
        result->m_storedWidth = result->m_sampledWidth = result->m_displayWidth = width;
        return result;
    }

    Encoding m_from;
    std::vector<std::uint32_t> m_fromBits;
    Encoding m_to;
    std::vector<std::uint32_t> m_toBits;
    std::uint32_t m_toWidth;
};

class PictureStrategy : public LibraryTest {
protected:
    // Registers a one-step factory and returns it, so that a test can recognise it by address in
    // the result of stepsOf or unregister it. A larger `priority` is preferred.
    std::shared_ptr<IPictureTransformFactory> add(Encoding from, Encoding to, int priority, bool refreshes = true)
    {
        auto factory = std::make_shared<OneStep>(from, to, refreshes);
        PictureProcessingStrategy::registerTransformFactory(factory, priority);
        return factory;
    }

    /// The factories of the steps, in their order.
    static std::vector<const IPictureTransformFactory*> stepsOf(const PictureProcessingStrategy& strategy)
    {
        // The steps are compared by address, so they match only if the strategy hands out the
        // registered objects themselves and not clones. The raw pointers own nothing; the fixture
        // and the test's locals keep the factories alive.
        std::vector<const IPictureTransformFactory*> steps;
        for (std::size_t step = 0; step < strategy.transformsCount(); ++step)
            steps.push_back(strategy.transformFactory(step).get());
        return steps;
    }

    using Steps = std::vector<const IPictureTransformFactory*>;

private:
    using Factories = TransformFactoryRegistry<IPictureTransformFactory>;
    /// The library's own factories, hidden while the test's are registered.
    const Factories m_saved = std::exchange(Factories::instance(), {});

protected:
    // Members are initialised in the order of their declaration, so `m_saved` has emptied the
    // registry before these two register. Declared above it, they would be swept out with the
    // library's factories, and no test would find them.
    const std::shared_ptr<IPictureTransformFactory> decoder = add(xdcam, plain, 1);
    const std::shared_ptr<IPictureTransformFactory> encoder = add(plain, prores, 1);

public:
    // Assigning the whole registry also drops whatever a test left registered, even when a failed
    // ASSERT ended it early.
    ~PictureStrategy() override { Factories::instance() = m_saved; }
};

class Registry : public ::testing::Test {};

TEST_F(PictureStrategy, PrefersThePathOfTheHigherPriorityOverTheCheaperOne)
{
    // A decoder of lower priority, and a longer way round of priority 1 alone.
    const auto direct = add(xdcam, plain, 0);
    const auto rewrap = add(xdcam, dv, 1);
    const auto dvDecoder = add(dv, plain, 1);
    // With this decoder still registered, the path from xdcam by plain to prores would have
    // priority 1 throughout and win by its lower cost, as the second half of the test shows.
    // Without it, the short path has to use `direct` with priority 0.
    PictureProcessingStrategy::unregisterTransformFactory(decoder);

    const PictureProcessingStrategy strategy(*picture(xdcam), *picture(prores), {});
    ASSERT_TRUE(strategy.isValid());
    EXPECT_EQ(stepsOf(strategy), (Steps{rewrap.get(), dvDecoder.get(), encoder.get()}));
    EXPECT_EQ(strategy.transformTargetFormat(0)->m_pictureEssenceEncoding, dv);
    EXPECT_EQ(strategy.transformTargetFormat(1)->m_pictureEssenceEncoding, plain);
    EXPECT_EQ(strategy.transformTargetFormat(2)->m_pictureEssenceEncoding, prores);

    // With equal priorities the lower summed complexity decides.
    PictureProcessingStrategy::registerTransformFactory(decoder, 1);
    const PictureProcessingStrategy cheaper(*picture(xdcam), *picture(prores), {});
    EXPECT_EQ(stepsOf(cheaper), (Steps{decoder.get(), encoder.get()}));
    // The first strategy keeps the three steps that it resolved before the decoder came back, so
    // the two costs can still be compared.
    EXPECT_LT(cheaper.complexity(), strategy.complexity());
}

TEST_F(PictureStrategy, LeavesTheWideningOfTheSourcesSamplesToTheEncoderButNotTheirNarrowing)
{
    // An encoder puts every picture into its codec's samples anyway, and more bits lose nothing; a filter in front
    // would copy every picture once more. Fewer bits are rounded, which the filter does as well as any encoder, as are
    // integers made floats, and samples that a scaler computes anew keep the bits that the target has.
    constexpr std::uint32_t halfFloats = 253;
    const struct {
        const char* name;
        std::uint32_t sourceBits, targetBits, targetWidth;
        bool filtered;
    } cases[] = {
        {"wider", 8, 10, 1920, false},
        {"narrower", 10, 8, 1920, true},
        {"scaled and wider", 8, 10, 3840, true},
        {"half floats", 8, halfFloats, 1920, true},
    };
    // The fixture's two factories ignore depths and would take pictures of any, so they could
    // replace the steps whose choice is tested here.
    PictureProcessingStrategy::unregisterTransformFactory(decoder);
    PictureProcessingStrategy::unregisterTransformFactory(encoder);
    for (const auto& row : cases) {
        const bool scaled = row.targetWidth != 1920;
        // When scaling, the filter offers both depths, so the strategy has to choose where the
        // bits change. In the scaled row it can leave 8 bits to the encoder or make 10 itself, and
        // the check of format 1 below expects 10. The other rows have a filter that makes the
        // target's depth alone.
        const std::vector<std::uint32_t> filterBits =
            scaled ? std::vector{row.sourceBits, row.targetBits} : std::vector{row.targetBits};
        // A depth of 0 keeps the source's bits, so the decoder never does the conversion itself.
        const auto deepDecoder =
            std::make_shared<DepthStep>(xdcam, std::vector{row.sourceBits}, plain, std::vector{0u});
        const auto filter =
            std::make_shared<DepthStep>(plain, std::vector{row.sourceBits}, plain, filterBits, row.targetWidth);
        // The encoder takes the source's depth as well as the target's. In the rows without
        // scaling both paths therefore reach the target, with the filter and without it, and the
        // result shows a preference and not a necessity. For half floats the list becomes {8, 10,
        // 253}. When scaling, the filter is needed in any case, because the encoder keeps the
        // width.
        std::vector<std::uint32_t> encoderBits{8, 10};
        if (std::ranges::count(encoderBits, row.targetBits) == 0)
            encoderBits.push_back(row.targetBits);
        const auto deepEncoder = std::make_shared<DepthStep>(plain, encoderBits, prores, std::vector{row.targetBits});
        for (const auto& factory : {deepDecoder, filter, deepEncoder})
            PictureProcessingStrategy::registerTransformFactory(factory, 1);

        const PictureProcessingStrategy strategy(*picture(xdcam, row.sourceBits),
                                                 *picture(prores, row.targetBits, row.targetWidth), {});
        ASSERT_EQ(stepsOf(strategy), row.filtered ? (Steps{deepDecoder.get(), filter.get(), deepEncoder.get()})
                                                  : (Steps{deepDecoder.get(), deepEncoder.get()}))
            << row.name;
        if (row.filtered) {
            EXPECT_EQ(strategy.transformTargetFormat(1)->m_compressedData->m_componentDepth, row.targetBits)
                << row.name;
        }
        // The next row registers its own three factories, and those of this row would offer it
        // further paths.
        for (const auto& factory : {deepDecoder, filter, deepEncoder})
            PictureProcessingStrategy::unregisterTransformFactory(factory);
    }
}

TEST_F(PictureStrategy, ForcedTranscodeDecodesAndEncodesAnEqualCompressedFormat)
{
    const auto proresDecoder = add(prores, plain, 1);
    const LogCapture log;

    // Equal formats need no step, and the strategy is valid all the same.
    const PictureProcessingStrategy untouched(*picture(prores), *picture(prores), {});
    EXPECT_TRUE(untouched.isValid());
    EXPECT_EQ(untouched.transformsCount(), 0u);
    EXPECT_TRUE(log.contains(L"Picture strategy resolved with no processing required."));

    PictureProcessingSetup forced;
    forced.m_forceTranscode = true;
    const PictureProcessingStrategy transcoded(*picture(prores), *picture(prores), forced);
    EXPECT_TRUE(transcoded.isValid());
    // Source and target are equal, yet the path goes from prores to plain and back to prores. It
    // needs a decoder for prores, which the fixture lacks and this test adds.
    EXPECT_EQ(stepsOf(transcoded), (Steps{proresDecoder.get(), encoder.get()}));

    // The flag concerns compressed sources alone.
    const PictureProcessingStrategy uncompressed(*picture(plain), *picture(plain), forced);
    EXPECT_EQ(uncompressed.transformsCount(), 0u);
}

TEST_F(PictureStrategy, AnUnreachableTargetLeavesTheStrategyInvalid)
{
    const LogCapture log;
    const PictureProcessingStrategy strategy(*picture(xdcam), *picture(nobodyMakes), {});
    EXPECT_FALSE(strategy.isValid());
    // A count of 0 also stands for a source that needs no processing, so only isValid tells the
    // two cases apart.
    EXPECT_EQ(strategy.transformsCount(), 0u);
    EXPECT_EQ(strategy.complexity(), 0u);
    EXPECT_TRUE(log.contains(L"Picture strategy resolved = 0."));
}

TEST_F(PictureStrategy, TheSetupNarrowsAndWidensTheFactories)
{
    const auto stuck = add(xdcam, nobodyMakes, 2, false);

    PictureProcessingSetup setup;
    setup.m_refreshableOnly = true;
    // The factory that cannot refresh is the only one registered that makes this encoding. Leaving
    // it out removes the path, although its priority of 2 is the highest.
    EXPECT_FALSE(PictureProcessingStrategy(*picture(xdcam), *picture(nobodyMakes), setup).isValid());

    // An additional factory takes part with the lowest priority, but one that offers the only path is taken.
    const auto extra = std::make_shared<OneStep>(plain, nobodyMakes);
    setup.m_additionalFactories = {extra};
    const PictureProcessingStrategy widened(*picture(xdcam), *picture(nobodyMakes), setup);
    // The setup still asks for refreshable factories only; `extra` passes because OneStep can
    // refresh by default.
    EXPECT_TRUE(widened.isValid());
    EXPECT_EQ(stepsOf(widened), (Steps{decoder.get(), extra.get()}));
    // With an empty setup the single step of priority 2 is back. The additional factory belonged
    // to the setup of one strategy and was not registered for later ones.
    EXPECT_EQ(stepsOf(PictureProcessingStrategy(*picture(xdcam), *picture(nobodyMakes), {})), (Steps{stuck.get()}));
}

TEST_F(Registry, KeepsFallingPriorityAndRegistrationOrder)
{
    // A registry of its own, holding plain numbers: the shared instance is not touched, so this
    // test needs no saving and restoring.
    TransformFactoryRegistry<int> registry;
    const auto f1 = std::make_shared<int>(1), f2 = std::make_shared<int>(2), f3 = std::make_shared<int>(3),
               f4 = std::make_shared<int>(4), f5 = std::make_shared<int>(5);
    registry.add(f1, 1);
    registry.add(f2, 0);
    registry.add(f3, 1);
    registry.add(f4, 1);
    registry.add(f5, -1);
    // A second entry for the same factory, not a change of the first. The order is now f1, f3, f4
    // with priority 1, then f2, f1 with 0, then f5 with -1.
    registry.add(f1, 0);
    registry.remove(std::make_shared<int>(1)); // equal content, another object
    // Takes out one entry, the first that holds this object. The f1 of priority 1 goes and the one
    // of priority 0 stays behind f2, which was registered earlier with the same priority.
    registry.remove(f1);

    std::vector<std::pair<int, int>> order;
    for (const auto& entry : registry.entries())
        order.emplace_back(*entry.m_factory, entry.m_priority);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, 1}, {4, 1}, {2, 0}, {1, 0}, {5, -1}}));
}

} // namespace
