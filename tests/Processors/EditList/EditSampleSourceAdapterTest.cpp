/*
 * Checks that an adapter over a push-output asset delivers units to the sink set for their track,
 * and that muting a track closes that sink and unmaps the track. The test writes at the asset's
 * end and reads back from collecting sinks at the adapter's end. The mapping has to be in place
 * before the first write, and muting comes after it, so that units from before and after can be
 * told apart.
 */
#include "Processors/EditList/EditSampleSourceAdapter.h"
#include "Model/AssetInfo.h"
#include "Sample/SampleBasedPushOutputAsset.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/SampleAssets.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace TestSupport;
using namespace Vantrel;
using Processors::EditList::EditSampleSourceAdapter;

TEST(EditSampleSourceAdapter, RoutesTracksIntoTheirSinksAndMutesATrackByClosingItsSink)
{
    auto info = std::make_shared<AssetInfo>();
    for (std::uint32_t id = 1; id <= 3; ++id)
        info->m_tracks.push_back(sampleSoundTrack(id, 2));
    const auto asset = Core::makeShared<Sample::SampleBasedPushOutputAsset>(AssetInfo_const_ptr(info));
    EditSampleSourceAdapter adapter{Core::SharedPtr<ISampleBasedPushOutputAsset>(asset)};
    const auto replaced = std::make_shared<CollectingSink>();
    const auto first = std::make_shared<CollectingSink>();
    const auto second = std::make_shared<CollectingSink>();
    adapter.setTrackSink(0, replaced);
    // Setting a sink again replaces the earlier one, so three calls map two tracks.
    adapter.setTrackSink(0, first);
    adapter.setTrackSink(1, second);
    EXPECT_EQ(adapter.trackCount(), 2u);

    asset->trackSink(0)->write(unitOf({1, 2}));
    EXPECT_EQ(first->units(), (Units{{1, 2}}));
    EXPECT_TRUE(replaced->units().empty());

    // A track that was never mapped has no sink to close.
    adapter.muteTrack(2);
    EXPECT_EQ(adapter.trackCount(), 2u);

    adapter.muteTrack(0);
    EXPECT_TRUE(first->closed());
    EXPECT_FALSE(second->closed());
    EXPECT_FALSE(adapter.isTrackMapped(0));
    EXPECT_TRUE(adapter.isTrackMapped(1));
    EXPECT_EQ(adapter.trackCount(), 1u);

    // The asset still gives a sink for the muted track, and it stays open, so the feeding side can
    // go on writing.
    const DataIO::ElementUnitSink_ptr muted = asset->trackSink(0);
    muted->write(unitOf({3}));
    EXPECT_EQ(first->units(), (Units{{1, 2}})) << "what a muted track receives goes nowhere";
    EXPECT_FALSE(muted->closed());
    // An abort closes it on its own thread while the thread that drains the track asks whether it is closed.
    std::thread draining([&] {
        while (!muted->closed())
            std::this_thread::yield();
    });
    muted->close();
    draining.join();
    EXPECT_TRUE(muted->closed());
}

} // namespace
