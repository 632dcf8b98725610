#pragma once

#include "Core/Rates.h"
#include "DataIO/ElementUnitSource.h"
#include "Model/EssenceTrackInfo.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include <cstdint>
#include <memory>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

namespace MXF::SDK::MXFIO {
class ElementReader;
}

// What checks that new essence fits the stream stored in a file before it overwrites it. The analyser of a track is
// first shown a stored element and then the new essence; it must cut the stored element out again, and then each new
// edit unit with the track's duration.
namespace Vantrel::Processors::Op1a::InFileEdit {

/// Null for sound that is not checked. Throws for a kind of essence that no analyser reads.
MXF::SDK::GenericContainer::EssenceAnalyzer_ptr createEssenceAnalyzer(const EssenceTrackInfo_const_ptr& track,
                                                                      DataIO::ElementUnitSource_ptr source);

/// Hands out stored elements of a frame-wrapped container, whole, until the limit is reached.
class ElementReaderToElementUnitSource final : public DataIO::ElementUnitSource {
public:
    /// The reader is borrowed.
    ElementReaderToElementUnitSource(MXF::SDK::MXFIO::ElementReader& reader, std::uint64_t unitLimit);

    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return m_unitsRead == m_unitLimit; }

    /// Of the values read so far.
    std::uint64_t bytesRead() const { return m_bytesRead; }

private:
    MXF::SDK::MXFIO::ElementReader& m_reader;
    const std::uint64_t m_unitLimit;
    std::uint64_t m_unitsRead = 0;
    std::uint64_t m_bytesRead = 0;
};

/// The analyser's units, joined into edit units of the track. Throws for a unit that is not a key frame, and for
/// units that do not add up to one edit unit.
class EssenceAnalyzerToElementUnitSource final : public DataIO::ElementUnitSource {
public:
    EssenceAnalyzerToElementUnitSource(MXF::SDK::GenericContainer::EssenceAnalyzer_ptr analyzer,
                                       const Rational32& editUnitDuration);
    ~EssenceAnalyzerToElementUnitSource() override;

    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return m_analyzer->done(); }

private:
    void start();

    MXF::SDK::GenericContainer::EssenceAnalyzer_ptr m_analyzer;
    /// Takes the descriptor, which nobody writes; null until the first read.
    std::shared_ptr<MXF::SDK::Metadata::PartitionMetadata> m_scratchMetadata;
    const Rational32 m_editUnitDuration;
};

/// Lets the new essence through once the first unit it is given has the size of the stored element, which it drops.
class EssenceValidatingProxySource final : public DataIO::ElementUnitSource {
public:
    /// Without a reference, everything passes.
    EssenceValidatingProxySource(DataIO::ElementUnitSource_ptr source,
                                 std::shared_ptr<ElementReaderToElementUnitSource> reference,
                                 EssenceTrackInfo_const_ptr track);

    /// Before the first read.
    void setSource(DataIO::ElementUnitSource_ptr source) { m_source = std::move(source); }
    void setReference(std::shared_ptr<ElementReaderToElementUnitSource> reference)
    {
        m_reference = std::move(reference);
    }

    /// Throws `NotFound` when the stored element does not come back first.
    std::optional<DataIO::ElementUnit> read() override;
    bool endOfStream() const override { return m_source->endOfStream(); }

private:
    DataIO::ElementUnitSource_ptr m_source;
    std::shared_ptr<ElementReaderToElementUnitSource> m_reference;
    const EssenceTrackInfo_const_ptr m_track;
};

/// The duration of one edit unit at a rate.
Rational32 editUnitDuration(const Rational32& editRate);

} // namespace Vantrel::Processors::Op1a::InFileEdit
