/*
 * Implements a source that pushes prepared units and a target that pulls and keeps them, so a
 * chain can run on memory alone. Both are driven by repeated calls of nextIteration(), which
 * returns false once nothing is left to do. The source spends its first iteration on the preload,
 * and its output can be asked about only after that. An abort sets a flag that both loops test
 * before each track.
 */
#include "tests/Support/TestProcessors.h"

#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"

namespace TestSupport {

using namespace Vantrel;
using namespace Vantrel::Processors;

TestSourceProcessor::TestSourceProcessor(const AssetInfo& asset, std::vector<Units> unitsPerTrack,
                                         const MediaSessionInternal& session)
    : SourcePushProcessor(session), VantrelObjectHelper(L"TestSource"), m_asset(asset.clone()),
      m_units(std::move(unitsPerTrack)), m_sinks(asset.m_tracks.size())
{
    // Tracks without units of their own get an empty list, and lists beyond the last track are
    // dropped.
    m_units.resize(m_sinks.size());
    for (const EssenceTrackInfo_ptr& track : m_asset->m_tracks)
        track->m_framePreCharge = track->m_framePreCharge.value_or(0);
}

PushOutput& TestSourceProcessor::pushOutput()
{
    enforcePreloaded();
    return *this;
}

AssetInfo_const_ptr TestSourceProcessor::outputAssetInfo() const
{
    enforcePreloaded();
    return m_asset;
}

void TestSourceProcessor::setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides)
{
    m_overrides = std::move(overrides);
}

void TestSourceProcessor::forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules)
{
    m_rules = rules;
}

bool TestSourceProcessor::nextIteration()
{
    // Tracks with 3 and 1 units take five calls: the preload, three rounds of units, and the one
    // that closes the sinks and returns false.
    if (!m_preload.isPreloaded()) {
        preload();
        return true;
    }

    bool hadUnits = false;
    for (std::size_t track = 0; track < m_units.size() && !m_aborted; ++track) {
        if (m_position >= m_units[track].size())
            continue;
        // A track without a sink still counts, so the source runs equally long however many
        // outputs are connected.
        hadUnits = true;
        if (m_sinks[track])
            m_sinks[track]->write(unitOf(m_units[track][m_position]));
    }
    if (hadUnits) {
        ++m_position;
        return true;
    }

    // Reached after an abort as well, because the loop above then finds no units.
    for (const auto& sink : m_sinks) {
        if (sink)
            sink->close();
    }
    return false;
}

std::size_t TestSourceProcessor::trackCount() const
{
    // Goes through the preload check, so enforceTrack() also throws InvalidState before the
    // preload, whatever the index.
    return outputAssetInfo()->m_tracks.size();
}

EssenceTrackInfo_const_ptr TestSourceProcessor::trackInfo(std::size_t trackIndex) const
{
    enforceTrack(trackIndex);
    return m_asset->m_tracks[trackIndex];
}

void TestSourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::ElementUnitSink_ptr sink)
{
    enforceTrack(trackIndex);
    m_sinks[trackIndex] = std::move(sink);
}

DataIO::ElementUnitSink_ptr TestSourceProcessor::outputTrackSink(std::size_t trackIndex)
{
    enforceTrack(trackIndex);
    return m_sinks[trackIndex];
}

void TestSourceProcessor::enforcePreloaded() const
{
    KIV_ENFORCE(m_preload.isPreloaded(), InvalidState, L"The test source has not been preloaded yet.");
}

void TestSourceProcessor::enforceTrack(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds, L"The test source has no track " << trackIndex << L".");
}

TestTargetProcessor::TestTargetProcessor(const std::vector<EssenceTrackInfo_ptr>& tracks,
                                         const MediaSessionInternal& session)
    : PullTargetProcessor(session), VantrelObjectHelper(L"TestTarget"), m_received(tracks.size())
{
    for (const EssenceTrackInfo_ptr& track : tracks)
        m_input.push_back(track);
}

IMediaAsset_ptr TestTargetProcessor::resultingAsset() const
{
    return Core::makeShared<FileBasedAsset>();
}

bool TestTargetProcessor::nextIteration()
{
    bool hasMore = false;
    for (std::size_t track = 0; track < m_received.size() && !m_aborted; ++track) {
        DataIO::ElementUnitSource& source = *m_input.inputTrackSource(track);
        // An empty unit is neither kept nor counted.
        if (auto unit = source.read(); unit && !unit->empty()) {
            m_received[track].write(std::move(*unit));
            // Adds 1 for track 0 and 0 for the others.
            m_processed += track == 0;
        }
        // Asked after the read, so a track whose end shows with its last unit is closed in the
        // same iteration. Ended tracks are closed again while others go on.
        if (source.endOfStream())
            m_received[track].close();
        else
            hasMore = true;
    }
    // After an abort this is false without closing the tracks that had not ended.
    return hasMore;
}

} // namespace TestSupport
