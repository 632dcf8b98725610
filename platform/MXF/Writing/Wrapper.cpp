/*
 * Wraps the essence of one track as a clip, a single KLV packet whose value is all units in a row.
 * The source that commit makes writes the key with a provisional or computed length, then the
 * units from its TrackFeed, then a fill item, and finally corrects the length if it differs.
 * layOut runs on the first unit and decides whether edit units have a constant size; the index,
 * the padding and writing to a target without seeking all depend on that.
 */
#include "platform/MXF/Writing/Wrapper.h"

#include "platform/MXF/DataIO/ByteCoders.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Writing/PackageBuilding.h"
#include "platform/MXF/Writing/PacketOutput.h"
#include "platform/MXF/Writing/TrackFeed.h"

namespace MXF::SDK::GenericContainer::ClipWrapper {

using Templates::Rational64;

namespace {

namespace Labels = RP224UniversalLabels;
using Kind = Labels::EssenceContainerKind;

// The length field has its greatest size from the start, so that any later length fits in the same
// place.
constexpr std::size_t clipKeyAndLengthSize = KLV::keySize + ByteCoders::maxBERSize;
constexpr std::size_t elementTypeByte = 14;

/// How a mapping's frame-wrapped label and key become the clip-wrapped ones.
struct ClipVariant {
    // The byte positions count from 0. For Wave, byte 14 of the label and byte 14 of the key both
    // become 0x02.
    Kind kind;
    std::size_t labelByte;
    std::uint8_t labelValue;
    std::uint8_t elementType;
};

constexpr ClipVariant clipVariants[] = {
    {Kind::DV, 15, 0x02, 0x02},              // ST 383
    {Kind::MPEG_ES, 15, 0x02, 0x06},         // ST 381-2
    {Kind::AVCByteStream, 15, 0x02, 0x06},   // ST 381-3
    {Kind::AAC_ADTS, 14, 0x02, 0x06},        // ST 381-4
    {Kind::Wave, 14, 0x02, 0x02},            // ST 382
    {Kind::AES3, 14, 0x04, 0x04},            // ST 382
    {Kind::JPEG2000, 14, 0x02, 0x09},        // ST 422
    {Kind::VC3, 14, 0x02, 0x0D},             // ST 2019-4
    {Kind::ProRes, 14, 0x02, 0x17},          // RDD 44 has none; readers understand the usual label.
    {Kind::QvxUncompressed, 14, 0x02, 0x19}, // Our own.
};

/// A mapping that defines no clip wrapping keeps its label and key.
void turnIntoClip(Types::UniversalLabel& label, KLV::Key& key)
{
    // The kind is looked up before the loop, because the loop changes the label that it is derived
    // from.
    const Kind kind = Labels::essenceContainerInfo(label).kind;
    for (const ClipVariant& variant : clipVariants) {
        if (variant.kind == kind) {
            label[variant.labelByte] = variant.labelValue;
            key[elementTypeByte] = variant.elementType;
        }
    }
}

} // namespace

class Wrapper::ClipWrappedSource final : public Source {
public:
    explicit ClipWrappedSource(const Wrapper& wrapper)
        : Source(wrapper.m_metadata, wrapper.m_package, wrapper.m_editRate, wrapper.m_kagSize),
          m_feed(wrapper.m_analyzer, editRate(), 0), m_key(m_feed.analyzer().elementKey(1, 1))
    {
        Types::UniversalLabel label = m_feed.analyzer().universalLabel();
        turnIntoClip(label, m_key);
        // The track number is taken from the key, so the key must already be the one for clips.
        describeTrack(m_feed.analyzer(), m_key).essenceContainer(label);
        // Needs the track described above, whose analyser gives the expected duration.
        updateMetadata();
    }

    bool isClipWrapped() const override { return true; }
    bool hasConstantSize() const override { return m_editUnitSize != 0; }

    void beginEssence(DataIO::DataSink& sink) override
    {
        // A target that cannot seek needs the final length now, so prepareUnit must have settled
        // the edit unit size before. For example, 250 edit units of 11520 bytes are announced as
        // 2880000 bytes. On a seekable target the length stays 0 until completeEssence.
        if (!dynamic_cast<DataIO::RandomAccessDataSink*>(&sink)) {
            MXF_ENFORCE(hasConstantSize() && expectedDuration() >= 0, Exceptions::NotSupported,
                        "A clip of unknown length cannot be written to a target that does not allow seeking.");
            m_statedLength = expectedDuration() * m_editUnitSize;
        }
        m_keyOffset = sink.absoluteOffset();
        KLV::writeKeyAndLength(sink, m_key, m_statedLength, clipKeyAndLengthSize);
    }

    void endEssence(DataIO::DataSink& sink) override
    {
        // The fill item is a packet of its own and is not part of the clip's length. The gap is
        // measured from the clip's key, which has to lie on the grid itself.
        KLV::writeFill(sink, KLV::fillSizeToGrid(clipKeyAndLengthSize + streamSize(), kagSize()));
    }

    void completeEssence(DataIO::DataSink& sink) override
    {
        if (streamSize() == m_statedLength)
            return;
        auto* seekable = dynamic_cast<DataIO::RandomAccessDataSink*>(&sink);
        MXF_ENFORCE(seekable, Exceptions::InvalidLength, "The clip does not have the length that was announced.");

        // The position is restored after the correction, so that the sink is left where it was.
        const std::uint64_t end = sink.absoluteOffset();
        KLV::seekTo(*seekable, m_keyOffset);
        KLV::writeKeyAndLength(sink, m_key, streamSize(), clipKeyAndLengthSize);
        KLV::seekTo(*seekable, end);
    }

private:
    Availability readUnit() override
    {
        if (!m_feed.gather())
            return Availability::NotYet;
        // A short last element is still written as it is; only an element wholly past the end
        // finishes the clip.
        return m_feed.isBeyondEnd() ? Availability::Ended : Availability::Ready;
    }

    bool isSound() const { return m_feed.analyzer().essenceAnalyzerType() == EssenceAnalyzerType::Sound; }

    /// Sound comes in groups of edit units, and its last unit may be short.
    Rational64 editUnitsInHand() const
    {
        // An element of 0.4 seconds at 25 edit units a second holds 10. Coded sound and all other
        // essence come as one element for each edit unit.
        return isSound() && !m_feed.isCodedSound() ? Rational64(m_feed.element().duration) * editRate() : 1;
    }

    IndexTables::IndexTableSegment layOut() override
    {
        const EssenceAnalyzer& analyzer = m_feed.analyzer();
        const bool isReordered = analyzer.containsTemporalDependencies();
        // Reordered pictures are excluded even at a constant size, since each needs an index entry
        // for its temporal offset. Past the end there is no element to measure.
        if (analyzer.unitsFillTheirBound() && !isReordered && !m_feed.isBeyondEnd()) {
            const auto length = static_cast<long long>(m_feed.element().chain.size());
            // Sound of 115200 bytes in 10 edit units gives 11520 bytes each. At 30000/1001, 48 kHz
            // sound has 1601.6 samples to an edit unit, which can give a fraction of a byte; the
            // size is then 0, which means not constant.
            const Rational64 size = isSound() ? length / editUnitsInHand() : analyzer.boundedEditUnitSize();
            m_editUnitSize = size.denominator() == 1 ? static_cast<std::uint32_t>(size.numerator()) : 0;
        }

        IndexTables::IndexTableSegment shape;
        shape.editUnitByteCount = m_editUnitSize;
        if (isReordered)
            shape.deltaEntries.push_back({IndexTables::DeltaEntry::reordered});
        return shape;
    }

    WrittenUnit emitUnit(DataIO::DataSink& sink) override
    {
        const EditUnit& unit = m_feed.element();
        // Units of constant size are padded with zeros up to that size. Sound is not, because its
        // unit may span several edit units and the last one may be shorter.
        const std::uint64_t size = hasConstantSize() && !isSound() ? m_editUnitSize : unit.chain.size();
        KLV::writeChain(sink, unit.chain);
        sink.writeZeros(size - unit.chain.size());

        // Kept in a member because the result refers to it after this function returns.
        m_entry = {unit.temporalOffset, unit.keyFrameOffset, unit.flags};
        // At a rate of 1 this merely rounds up, so a last piece of 0.75 edit units counts as one.
        const std::int64_t editUnits = Metadata::Structural::editUnitsCovering(editUnitsInHand(), 1);
        // The unit refers to the feed's element, which this empties, so everything needed from it
        // is taken before.
        m_feed.discard();
        return {m_entry, size, editUnits};
    }

    // Must stay declared before m_key, whose initialiser asks this feed's analyser for the key.
    TrackFeed m_feed;
    KLV::Key m_key;
    IndexTables::IndexEntry m_entry;
    std::uint32_t m_editUnitSize = 0;
    std::uint64_t m_keyOffset = 0;
    std::uint64_t m_statedLength = 0;
};

Wrapper::Wrapper(Metadata::PartitionMetadata& metadata, const Templates::Rational32& editRate)
    : m_metadata(metadata), m_editRate(editRate)
{
}

void Wrapper::addAnalyzer(EssenceAnalyzer_ptr analyzer)
{
    MXF_ENFORCE(!m_analyzer, Exceptions::OperationNotAllowed, "A clip holds one track.");
    m_analyzer = std::move(analyzer);
}

std::unique_ptr<Source> Wrapper::commit()
{
    MXF_ENFORCE(m_analyzer, Exceptions::OperationNotAllowed, "There is no essence to wrap.");
    return std::make_unique<ClipWrappedSource>(*this);
}

} // namespace MXF::SDK::GenericContainer::ClipWrapper
