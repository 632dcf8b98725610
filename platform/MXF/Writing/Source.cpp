/*
 * Drives one essence container from its analysers to the sink. The subclass first describes its
 * tracks; then prepareUnit has it read a unit, and writeUnit has it emit that unit, indexes it and
 * adds it to the running totals. m_availability links the two: Ready lasts until the unit is
 * written, and Ended stays. updateMetadata can run at any time after a track is described, with
 * the announced duration at first and the written one after the end.
 */
#include "platform/MXF/Writing/Source.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Writing/PackageBuilding.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer {

using namespace Metadata::Structural;

namespace {

/// The timecode track comes before.
constexpr std::uint32_t firstEssenceTrackID = 2;

SourcePackage& createFilePackage(Metadata::PartitionMetadata& metadata)
{
    auto& package = metadata.create<SourcePackage>();
    introducePackage(package);
    return package;
}

Types::UniversalLabel dataDefinitionOf(EssenceAnalyzerType type)
{
    switch (type) {
    case EssenceAnalyzerType::Sound: return DataDefinitionULs::audio;
    case EssenceAnalyzerType::Data: return DataDefinitionULs::data;
    default: return DataDefinitionULs::picture;
    }
}

std::uint32_t trackNumberIn(const Types::UniversalLabel& elementKey)
{
    // The last four bytes of an element's key are its track number, which is how a reader finds
    // the track of an element.
    return DataIO::ByteReader(elementKey.bytes()).skip(elementKey.size() - sizeof(std::uint32_t)).u32();
}

} // namespace

Source::Source(Metadata::PartitionMetadata& metadata, SourcePackage* package, const Templates::Rational32& editRate,
               std::uint32_t kagSize)
    : m_package(package ? *package : createFilePackage(metadata)), m_editRate(editRate),
      m_kagSize(std::max(kagSize, 1u)), m_index(std::make_unique<DefaultIndexTableGenerator>())
{
}

Source::~Source() = default;

FileDescriptor& Source::describeTrack(EssenceAnalyzer& analyzer, const Types::UniversalLabel& elementKey)
{
    // Tracks are matched by order: the n-th call takes the n-th essence track, which includes
    // those made by earlier calls. In a package without any, the third call has index 2 and makes
    // track 4.
    const std::vector<TimelineTrack*> given = getAllEssenceTracks(m_package);
    const auto index = static_cast<std::uint32_t>(m_tracks.size());
    TimelineTrack& track = index < given.size()
                               ? *given[index]
                               : appendEssenceTrack(m_package, {firstEssenceTrackID + index, m_editRate},
                                                    dataDefinitionOf(analyzer.essenceAnalyzerType()));
    const std::uint32_t trackNumber = trackNumberIn(elementKey);
    track.trackNumber(trackNumber);
    FileDescriptor* descriptor =
        analyzer.setMetadata(m_package.owner(), &m_package, trackNumber, track.trackID().value_or(0));
    m_tracks.push_back({&analyzer, &track, descriptor});
    return *descriptor;
}

Source::Availability Source::prepareUnit()
{
    if (m_availability != Availability::NotYet)
        return m_availability;

    // Taken before anything is read: an analyser that has read all its essence replaces it with what it has read.
    if (m_endsAtExpectedDuration && !std::exchange(m_hasReadAny, true))
        m_durationLimit = givenDuration();
    m_availability = readUnit();
    // This happens once, after a read that gave a result, so that layOut can examine the unit in
    // hand. Essence that ends without a single unit gets its index set up too.
    if (m_availability != Availability::NotYet && !std::exchange(m_isLaidOut, true)) {
        IndexTables::IndexTableSegment shape = layOut();
        shape.indexEditRate = m_editRate;
        m_index->setupIndexSegments(std::move(shape));
    }
    // Reached only once, because the check at the top returns early when the essence has ended.
    if (m_availability == Availability::Ended) {
        for (const DescribedTrack& described : m_tracks)
            described.analyzer->finalize();
    }
    return m_availability;
}

void Source::writeUnit(DataIO::DataSink& sink)
{
    MXF_ENFORCE(m_availability == Availability::Ready, Exceptions::OperationNotAllowed, "No unit is in hand.");
    const WrittenUnit unit = emitUnit(sink);
    // The entry is a reference into the subclass, so it is used here, before another unit is
    // emitted.
    m_index->add(unit.entry, unit.size, unit.editUnits);
    m_duration += unit.editUnits;
    m_streamSize += unit.size;
    m_availability = Availability::NotYet;
}

std::int64_t Source::givenDuration() const
{
    // Needs at least one described track. A part of an edit unit counts as a whole one: 1 second
    // at 30000/1001 is 29.97 units and gives 30.
    const std::optional<Templates::Rational32> seconds = m_tracks.front().analyzer->duration();
    return seconds && *seconds >= 0 ? editUnitsCovering(*seconds, m_editRate) : unknownDuration;
}

std::int64_t Source::expectedDuration() const
{
    return m_availability == Availability::Ended ? m_duration : givenDuration();
}

std::int64_t Source::playedDuration() const
{
    const std::int64_t stored = expectedDuration();
    // The limit applies only after the end. With 102 units written and a limit of 100, the tracks
    // play 100 while the descriptors state 102.
    const bool isLimited = m_availability == Availability::Ended && m_durationLimit >= 0;
    return isLimited ? std::min(stored, m_durationLimit) : stored;
}

void Source::updateMetadata()
{
    // Comes before the durations are set below, so that those replace what the analysers put into
    // their descriptors.
    for (const DescribedTrack& described : m_tracks)
        described.analyzer->updateDescriptor();

    const std::int64_t stored = expectedDuration();
    const std::int64_t played = playedDuration();
    for (const DescribedTrack& described : m_tracks) {
        setTrackDuration(*described.track, played);
        // An analyser counts what it has read, which is not what is written of a track that is filled up or cut off.
        if (stored != unknownDuration)
            described.descriptor->containerDuration(stored);
    }
    if (auto* multiple = dynamic_cast<MultipleDescriptor*>(m_package.descriptor()); multiple && stored >= 0)
        multiple->containerDuration(stored);
    // Comes last, because it passes on the track durations that were set above.
    propagateDurations(m_package);
}

} // namespace MXF::SDK::GenericContainer
