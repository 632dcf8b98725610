#pragma once

#include "platform/MXF/DataIO/DataSink.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"
#include "platform/MXF/Writing/DefaultIndexTableGenerator.h"

#include <memory>
#include <vector>

namespace MXF::SDK::Metadata::Structural {
class TimelineTrack;
}

namespace MXF::SDK::GenericContainer {

/// One essence container in the making, as a `Mux` or a `Wrapper` commits it: its file package, its index, and its
/// essence unit by unit. The metadata that holds the package must outlive it. A `Creator` drives it.
class Source {
public:
    enum class Availability {
        Ready,
        NotYet, ///< An analyser's source has too little for now.
        Ended,
    };

    virtual ~Source();

    virtual bool isClipWrapped() const = 0;
    /// Whether all edit units take the same number of bytes; known once `prepareUnit` has given more than `NotYet`.
    virtual bool hasConstantSize() const = 0;
    Metadata::Structural::SourcePackage& sourcePackage() const { return m_package; }
    Templates::Rational32 editRate() const { return m_editRate; }
    std::uint32_t kagSize() const { return m_kagSize; }

    /// It can be replaced until the creator starts to write.
    DefaultIndexTableGenerator& indexTableGenerator() const { return *m_index; }
    void indexTableGenerator(std::unique_ptr<DefaultIndexTableGenerator> generator) { m_index = std::move(generator); }

    /// Reads the next unit, unless it is in hand; this blocks when the analysers' sources do. The first unit sets the
    /// index up.
    Availability prepareUnit();
    /// Writes and indexes the unit in hand, from an offset that lies on the grid.
    void writeUnit(DataIO::DataSink& sink);
    /// The edit units written so far, and their size.
    std::int64_t duration() const { return m_duration; }
    std::uint64_t streamSize() const { return m_streamSize; }

    /// Called before the first unit, after the last, and after the footer.
    virtual void beginEssence(DataIO::DataSink&) {}
    virtual void endEssence(DataIO::DataSink&) {}
    virtual void completeEssence(DataIO::DataSink&) {}

    /// Until the essence has ended, the duration that the first analyser was given, or -1.
    std::int64_t expectedDuration() const;
    /// Makes the duration that the first analyser was given the most that the tracks play once the essence has ended:
    /// what is written beyond it, such as the pictures that a range of long-GOP pictures needs after its last one,
    /// stays in the container but outside the tracks.
    void endsAtExpectedDuration(bool ends) { m_endsAtExpectedDuration = ends; }
    /// Brings the descriptors and the durations of the file package and of what plays it up to date.
    void updateMetadata();

protected:
    /// Without a package it makes one.
    Source(Metadata::PartitionMetadata& metadata, Metadata::Structural::SourcePackage* package,
           const Templates::Rational32& editRate, std::uint32_t kagSize);

    /// Lets the analyser describe the package's next essence track, which is made if there is none.
    Metadata::Structural::FileDescriptor& describeTrack(EssenceAnalyzer& analyzer,
                                                        const Types::UniversalLabel& elementKey);

    virtual Availability readUnit() = 0;
    /// What `DefaultIndexTableGenerator::setupIndexSegments` takes, but for the edit rate.
    virtual IndexTables::IndexTableSegment layOut() = 0;

    struct WrittenUnit {
        const IndexTables::IndexEntry& entry;
        std::uint64_t size;
        std::int64_t editUnits;
    };
    virtual WrittenUnit emitUnit(DataIO::DataSink& sink) = 0;

private:
    std::int64_t givenDuration() const;
    std::int64_t playedDuration() const;

    struct DescribedTrack {
        EssenceAnalyzer* analyzer;
        Metadata::Structural::TimelineTrack* track;
        Metadata::Structural::FileDescriptor* descriptor;
    };

    Metadata::Structural::SourcePackage& m_package;
    const Templates::Rational32 m_editRate;
    const std::uint32_t m_kagSize;
    std::unique_ptr<DefaultIndexTableGenerator> m_index;
    std::vector<DescribedTrack> m_tracks;

    Availability m_availability = Availability::NotYet;
    bool m_isLaidOut = false;
    bool m_endsAtExpectedDuration = false;
    bool m_hasReadAny = false;
    std::int64_t m_durationLimit = -1; ///< Edit units; negative for none.
    std::int64_t m_duration = 0;
    std::uint64_t m_streamSize = 0;
};

} // namespace MXF::SDK::GenericContainer
