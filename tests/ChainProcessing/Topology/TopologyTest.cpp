/*
 * Builds a small graph of processors and adapters, then checks how it is walked and how it is
 * written out as text. The fixture's constructor does the wiring, and GoogleTest constructs it
 * anew for each test, so no test sees another's changes. One test queries the topology directly.
 * The next turns it into a dump, a plain value that can be compared, copied and formatted. The
 * last needs no topology and tries the helper that shows, comments out or drops a piece of text.
 */
#include "ChainProcessing/Topology/TopologyDumping.h"
#include "ChainProcessing/Topology/TopologyInfo.h"
#include "DataIO/PushPullAdapter.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/SampleAssets.h"
#include "tests/Support/TestProcessors.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using namespace Vantrel::ChainProcessing;
using namespace Vantrel::ChainProcessing::Topology;
using namespace Vantrel::ChainProcessing::TopologyDumping;

AssetInfo_ptr monoAsset()
{
    auto asset = std::make_shared<AssetInfo>();
    asset->m_tracks.push_back(sampleSoundTrack(1, 1));
    return asset;
}

/// A source whose track feeds a target through an adapter; a second target waits for a reader that never comes.
class ChainTopology : public LibraryTest {
protected:
    ChainTopology()
    {
        source->preload();
        // Adding a processor again must return the entry it already has, which is why four calls
        // leave a count of three.
        EXPECT_EQ(&topology.addProcessor(target), &topology.addProcessor(target));
        topology.addProcessor(source);
        topology.addProcessor(orphan);
        EXPECT_EQ(topology.processorCount(), 3u);

        topology.addPartialConnection(*source, 0, adapter);
        topology.addPartialConnection(*target, 0, adapter); // the first writer stays
        // Only this call names a reader. It turns the pending entry of the adapter into a
        // connection from source to target, so the adapter must no longer turn up among the
        // partial ones.
        topology.finishPartialConnection(*adapter, *target, 0);
        // Output 0 of the source now writes to three adapters, two of them without a reader. Both
        // count as partial connections, but they share one output and so make a single entry in
        // the dump's set.
        topology.addPartialConnection(*source, 0, dangling);
        topology.addPartialConnection(*source, 0, std::make_shared<DataIO::PushPullAdapter>(1024, 3));
    }

    // Both visibilities have the same type, so swapping them would compile: type names come first,
    // field names second.
    std::string text(Visibility typeNames, Visibility fieldNames, const TopologyDump& value) const
    {
        std::ostringstream stream;
        stream << Details::Formatter{value, typeNames, fieldNames};
        return stream.str();
    }

    // Members are initialised in the order of declaration and before the constructor's body, so
    // all of them exist when the wiring starts.
    const std::shared_ptr<TestSourceProcessor> source =
        std::make_shared<TestSourceProcessor>(*monoAsset(), std::vector<Units>{{}});
    const std::shared_ptr<TestTargetProcessor> target = std::make_shared<TestTargetProcessor>(monoAsset()->m_tracks);
    const std::shared_ptr<TestTargetProcessor> orphan = std::make_shared<TestTargetProcessor>(monoAsset()->m_tracks);
    const DataIO::PushPullAdapter_ptr adapter = std::make_shared<DataIO::PushPullAdapter>(1024, 1);
    const DataIO::PushPullAdapter_ptr dangling = std::make_shared<DataIO::PushPullAdapter>(1024, 2);
    TopologyInfo topology;
};

// The target was added before the source but must be visited after it, so the order comes from the
// connections. The orphan counts as a processor, yet its unconnected input keeps it out of the
// visit.
TEST_F(ChainTopology, VisitsEachProcessorAfterThoseThatFeedItAndNoneBehindAnOpenInput)
{
    std::vector<const Processors::Processor*> visited;
    topology.visitProcessors([&](const ProcessorInfo& info) { visited.push_back(&info.processor()); });
    EXPECT_EQ(visited, (std::vector<const Processors::Processor*>{source.get(), target.get()}));

    // The side upstream of this connection must be the source, which shows that the later attempt
    // to make the target the adapter's writer had no effect.
    const ConnectionInfo* connection = topology.processorInfo(*target).connections(Upstream).at(0);
    ASSERT_TRUE(connection);
    EXPECT_EQ(&connection->side(Upstream).processorInfo().processor(), source.get());
    EXPECT_EQ(connection->pushPullAdapter(), adapter);
    EXPECT_EQ(topology.processorInfo(*source).trackCount(Upstream), 0u);

    std::size_t open = 0;
    topology.visitPartialConnections([&](const TopologyInfo::PartialConnection& partial) {
        EXPECT_NE(partial.first, adapter);
        ++open;
    });
    EXPECT_EQ(open, 2u);

    // Same type and same kind of tracks as the target, but never added: processors are looked up
    // by identity, not by likeness.
    const TestTargetProcessor stranger(monoAsset()->m_tracks);
    EXPECT_THROW_MESSAGE(topology.processorInfo(stranger), Exceptions::NotFound, L"' not found in this topology");
}

TEST_F(ChainTopology, DumpsAsDesignatedInitialisers)
{
    const TopologyDump dumped = dump(topology);
    ASSERT_EQ(dumped.m_processors.size(), 3u);
    EXPECT_EQ(dumped, dump(topology));
    EXPECT_EQ(dumped.m_outputsWithDanglingPpas, (std::set<OutputRefDump>{{0, 0}}));

    // The text of a type name depends on the compiler, so the expected dump takes it from the live
    // objects.
    const std::string sourceType = typeid(*source).name(), targetType = typeid(*target).name();
    // Indices follow the visit: 0 is the source and 1 the target. The entry after them has no
    // type, no inputs and no known output count, which is printed differently from the target's
    // count of 0.
    EXPECT_EQ(
        text(Visibility::Hidden, Visibility::Visible, dumped),
        "{\n"
        "    .m_processors = {\n"
        "        [0] = {\n"
        "            .m_type = &typeid (" +
            sourceType +
            "),\n"
            "            .m_inputs = {\n"
            "            },\n"
            "            .m_outputCount = 1\n"
            "        },\n"
            "        [1] = {\n"
            "            .m_type = &typeid (" +
            targetType +
            "),\n"
            "            .m_inputs = {\n"
            "                [0] = {.m_connectedTo = {.m_processorIndex = 0, .m_trackIndex = 0}, .m_viaPpa = true},\n"
            "            },\n"
            "            .m_outputCount = 0\n"
            "        },\n"
            "        [2] = {\n"
            "            .m_type = nullptr,\n"
            "            .m_inputs = {\n"
            "            },\n"
            "            .m_outputCount = boost::none\n"
            "        },\n"
            "    },\n"
            "    .m_outputsWithDanglingPpas = {\n"
            "        [0] = {.m_processorIndex = 0, .m_trackIndex = 0},\n"
            "    }\n"
            "}");

    const std::string input = text(Visibility::Visible, Visibility::Commented, dumped);
    EXPECT_NE(input.find("                /*[0] =*/ InputDump {/*.m_connectedTo =*/ OutputRefDump "
                         "{/*.m_processorIndex =*/ 0, /*.m_trackIndex =*/ 0}, /*.m_viaPpa =*/ true},\n"),
              std::string::npos)
        << input;

    // The change goes through a copy, so it must not reach the original, and the comparison must
    // look as deep as one flag of one input.
    TopologyDump other = dumped;
    other.m_processors[1].m_inputs[0]->m_viaPpa = false;
    EXPECT_NE(other, dumped);
}

TEST(TopologyVisibility, CommentsOnlyTheTextBetweenTheBlanks)
{
    // Leading and trailing blanks stay outside the comment marks, and text with nothing between
    // them gets no marks at all. Hiding drops the blanks too.
    EXPECT_EQ(Details::applyVisibility(" .m_x = ", Visibility::Commented), " /*.m_x =*/ ");
    EXPECT_EQ(Details::applyVisibility("   ", Visibility::Commented), "   ");
    EXPECT_EQ(Details::applyVisibility("", Visibility::Commented), "");
    EXPECT_EQ(Details::applyVisibility("Name ", Visibility::Hidden), "");
    // The value is checked even when there is no text to work on.
    EXPECT_THROW_MESSAGE(Details::applyVisibility("", static_cast<Visibility>(7)), Exceptions::InvalidValue,
                         L"Invalid value for 'visibility': 7");
}

} // namespace
