/*
 * Interleaves the elements of several tracks into content packages, one for each edit unit, and
 * describes their layout for the index. `Mux` just collects settings and analysers; `commit` hands
 * them to a `FrameWrappedSource`, which keeps one lane per track in writing order. For each edit
 * unit `readUnit` gathers an element in every lane and decides which are filled up, and `emitUnit`
 * writes and discards them. `layOut` fixes the constant size of each lane, on which both the index
 * shape and the written packets depend, so it has to come before the first `emitUnit`.
 */
#include "platform/MXF/Writing/Mux.h"

#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Writing/PacketOutput.h"
#include "platform/MXF/Writing/SystemItemGenerator.h"
#include "platform/MXF/Writing/TrackFeed.h"

#include <algorithm>
#include <map>

namespace MXF::SDK::GenericContainer::Multiplexer {

using IndexTables::DeltaEntry;
using IndexTables::IndexTableSegment;

namespace {

/// One track's place in the content packages.
struct Lane {
    TrackFeed feed;
    bool pad;
    // Initialised from `feed`, which therefore has to be declared first.
    EssenceAnalyzerType type = feed.analyzer().essenceAnalyzerType();
    KLV::Key key{};
    bool setsDuration = false;
    std::uint64_t constantSize = 0; ///< Of the packet and its fill; 0 if that varies.

    bool isSystemItem() const { return type == EssenceAnalyzerType::System; }
    bool hasPictures() const { return type == EssenceAnalyzerType::Picture || type == EssenceAnalyzerType::Compound; }
    std::uint64_t length() const { return feed.element().chain.size(); }
    // A system item brings its own keys and lengths, so nothing is added to it.
    std::uint64_t packetSize(std::uint64_t length) const
    {
        return length + (isSystemItem() ? 0 : KLV::keyAndLengthSize(length));
    }
};

} // namespace

class Mux::FrameWrappedSource final : public Source {
public:
    explicit FrameWrappedSource(const Mux& mux) : Source(mux.m_metadata, mux.m_package, mux.m_editRate, mux.m_kagSize)
    {
        endsAtExpectedDuration(mux.m_endsAtExpectedDuration);
        for (const Input& input : mux.m_inputs)
            m_lanes.push_back({TrackFeed(input.analyzer, editRate(), input.startOffset), input.pad});
        // Runs before the sort, so that tracks are described and numbered in the order of the
        // `addAnalyzer` calls. It also throws if there is no essence, which guarantees a first
        // lane below.
        describeTracks(mux.m_label);
        // The sort is stable: tracks of the same type keep the order in which they were added.
        std::stable_sort(m_lanes.begin(), m_lanes.end(), [](const Lane& a, const Lane& b) { return a.type < b.type; });

        const bool picturesLead = !mux.m_multiplexesAll && std::ranges::any_of(m_lanes, &Lane::hasPictures);
        auto* systemItem = dynamic_cast<SystemItemGenerator*>(&m_lanes.front().feed.analyzer());
        for (Lane& lane : m_lanes) {
            lane.setsDuration = picturesLead ? lane.hasPictures() : !lane.isSystemItem();
            if (systemItem)
                systemItem->announceItem(lane.type);
        }
        updateMetadata();
    }

    bool isClipWrapped() const override { return false; }
    // False until `layOut` has filled in the sizes, as they start at 0.
    bool hasConstantSize() const override { return std::ranges::all_of(m_lanes, &Lane::constantSize); }

private:
    void describeTracks(const Types::UniversalLabel& label)
    {
        // The counts need a pass of their own, because each element key depends on the final
        // number of elements in its item. Two sound tracks get their keys from (2, 0) and (2, 1).
        std::map<ItemType, std::uint8_t> counts;
        for (const Lane& lane : m_lanes) {
            if (!lane.isSystemItem())
                ++counts[lane.feed.analyzer().mapping().itemType];
        }
        MXF_ENFORCE(!counts.empty(), Exceptions::OperationNotAllowed, "There is no essence to multiplex.");

        // A system item is not counted, so one picture track with a system item still needs no
        // multiple descriptor.
        if (counts.size() > 1 || counts.begin()->second > 1) {
            auto& multiple = sourcePackage().owner().create<Metadata::Structural::MultipleDescriptor>();
            multiple.sampleRate(editRate());
            multiple.essenceContainer(label);
            sourcePackage().descriptor(&multiple);
        }

        std::map<ItemType, std::uint8_t> numbers;
        for (Lane& lane : m_lanes) {
            if (lane.isSystemItem())
                continue;
            EssenceAnalyzer& analyzer = lane.feed.analyzer();
            const ItemType item = analyzer.mapping().itemType;
            lane.key = analyzer.elementKey(counts[item], numbers[item]++);
            describeTrack(analyzer, lane.key);
        }
    }

    // After `NotYet`, the next call starts again at the first lane and calls `gather` even on
    // lanes that had succeeded.
    Availability readUnit() override
    {
        // Once the pictures have ended, the other tracks must not be waited for.
        bool continues = false;
        bool isWhole = false;
        for (Lane& lane : m_lanes) {
            if ((lane.setsDuration || lane.isSystemItem()) && !lane.feed.gather())
                return Availability::NotYet;
            continues = continues || (lane.setsDuration && !lane.feed.isBeyondEnd());
            isWhole = isWhole || (lane.setsDuration && !lane.feed.isShort());
        }
        if (!continues)
            return Availability::Ended;
        if (!std::ranges::all_of(m_lanes, [](Lane& lane) { return lane.feed.gather(); }))
            return Availability::NotYet;

        // If one track that sets the duration has a whole edit unit, all short ones are filled up
        // to match. If each of them has only a part left, this is the last edit unit and stays
        // short; then only tracks with nothing left are filled.
        for (Lane& lane : m_lanes) {
            if (isWhole ? lane.feed.isShort() : lane.feed.isBeyondEnd())
                lane.feed.fillUp();
        }
        return Availability::Ready;
    }

    std::uint64_t onGrid(std::uint64_t size) const { return size + KLV::fillSizeToGrid(size, kagSize()); }

    // Gives 0 for a lane whose packets vary in size. A system item is taken to keep the size of
    // the element at hand; `writeElement` throws if a later one is larger.
    std::uint64_t constantSizeOf(const Lane& lane) const
    {
        if (lane.isSystemItem())
            return onGrid(lane.length());

        const EssenceAnalyzer& analyzer = lane.feed.analyzer();
        const std::uint32_t bound = analyzer.boundedEditUnitSize();
        if (bound == 0 || lane.feed.isCodedSound())
            return 0;

        // Reserving a minimal fill item means that even the largest element leaves a gap that fill
        // can close.
        const std::uint64_t roomForFill = analyzer.unitsFillTheirBound() ? 0 : KLV::minimumFillSize;
        const std::uint64_t size = onGrid(lane.packetSize(bound) + roomForFill);
        // The grid often evens out a cadence of samples at no cost, which spares the index a slice for each track.
        const bool isEvenedOut =
            lane.type == EssenceAnalyzerType::Sound && size == onGrid(lane.packetSize(lane.length()));
        // As an example, take sound elements of 9612 and 9606 bytes, 20 bytes of key and length,
        // 20 reserved for fill and a grid of 512. The bound needs 9652 and the smaller packet
        // 9626, and both round up to 9728, so the lane is constant even without `pad`.
        return lane.pad || isEvenedOut ? size : 0;
    }

    // A delta counts from the start of its slice, and a lane of varying size ends the slice. A
    // system item of 512 bytes, a varying picture, sound of 6144 and data get slice and delta (0,
    // 0), (0, 512), (1, 0) and (1, 6144).
    IndexTableSegment layOut() override
    {
        IndexTableSegment shape;
        bool needsEntries = false;
        std::uint64_t delta = 0;
        for (Lane& lane : m_lanes) {
            lane.constantSize = constantSizeOf(lane);
            const bool isReordered = lane.feed.analyzer().containsTemporalDependencies();

            DeltaEntry entry{isReordered ? DeltaEntry::reordered : std::int8_t{0}, shape.sliceCount,
                             static_cast<std::uint32_t>(delta)};
            // PosTable entries are numbered from 1, since 0 stands for none. Pictures are
            // excluded, as the same field marks them as reordered.
            if (hasPosTableEntry(lane))
                entry.posTableIndex = static_cast<std::int8_t>(++shape.posTableCount);
            shape.deltaEntries.push_back(entry);
            // Reordered pictures need entries even at a constant size, because the field is not 0
            // for them either.
            needsEntries = needsEntries || lane.constantSize == 0 || entry.posTableIndex != 0;

            delta += lane.constantSize;
            if (endsSlice(lane)) {
                ++shape.sliceCount;
                delta = 0;
            }
        }
        MXF_ENFORCE(delta <= UINT32_MAX, Exceptions::InvalidLength, "A content package is too large to be indexed.");
        // Without entries no lane has ended a slice, so `delta` was never reset and is the size of
        // the whole content package.
        if (!needsEntries)
            shape.editUnitByteCount = static_cast<std::uint32_t>(delta);
        return shape;
    }

    // Compares addresses, so `lane` must be the element of `m_lanes` itself and not a copy.
    bool endsSlice(const Lane& lane) const { return lane.constantSize == 0 && &lane != &m_lanes.back(); }
    static bool hasPosTableEntry(const Lane& lane) { return lane.feed.needsPosTable() && !lane.hasPictures(); }

    WrittenUnit emitUnit(DataIO::DataSink& sink) override
    {
        // Always found, as there is at least one essence lane. Its values are copied before the
        // loop discards the element.
        const EditUnit& leading = std::ranges::find_if(m_lanes, &Lane::setsDuration)->feed.element();
        m_entry.temporalOffset = leading.temporalOffset;
        m_entry.keyFrameOffset = leading.keyFrameOffset;
        m_entry.flags = leading.flags;
        m_entry.sliceOffsets.clear();
        m_entry.posTable.clear();

        std::uint64_t size = 0;
        for (Lane& lane : m_lanes) {
            size += writeElement(lane, sink);
            // The offset is where the next slice starts in the content package: after 512 bytes of
            // system item and 100352 of picture, 100864.
            if (endsSlice(lane))
                m_entry.sliceOffsets.push_back(static_cast<std::uint32_t>(size));
            if (hasPosTableEntry(lane))
                m_entry.posTable.push_back(lane.feed.posTableEntry());
            lane.feed.discard();
        }
        return {m_entry, size, 1};
    }

    std::uint64_t writeElement(const Lane& lane, DataIO::DataSink& sink) const
    {
        const std::uint64_t length = lane.length();
        const std::uint64_t packetSize = lane.packetSize(length);
        const std::uint64_t size = lane.constantSize != 0 ? lane.constantSize : onGrid(packetSize);
        // Also keeps the unsigned subtraction for the gap from wrapping around.
        MXF_ENFORCE(packetSize <= size, Exceptions::InvalidLength, "An element exceeds its constant size.");

        // Only essence that nearly fills its own bound leaves a gap too small for a fill item, and that allows
        // stuffing.
        const std::uint64_t gap = size - packetSize;
        const std::uint64_t stuffing = KLV::isFillable(gap) ? 0 : gap;
        // Stuffing counts as part of the element's value, while the key and length keep the size
        // already included in `packetSize`. With room for 6144 bytes and a packet of 6140, the
        // length grows by 4, four zeros follow and no fill is left to write.
        if (!lane.isSystemItem())
            KLV::writeKeyAndLength(sink, lane.key, length + stuffing, packetSize - length);
        KLV::writeChain(sink, lane.feed.element().chain);
        sink.writeZeros(stuffing);
        KLV::writeFill(sink, gap - stuffing);
        return size;
    }

    std::vector<Lane> m_lanes;
    IndexTables::IndexEntry m_entry; ///< Kept for the capacity of its arrays.
};

Mux::Mux(Metadata::PartitionMetadata& metadata, const Types::UniversalLabel& label,
         const Templates::Rational32& editRate)
    : m_metadata(metadata), m_label(label), m_editRate(editRate)
{
}

void Mux::addAnalyzer(EssenceAnalyzer_ptr analyzer, bool pad, const Templates::Rational64& startOffset)
{
    // An item has no more elements (ST 379-1), and a PosTable no more entries.
    constexpr std::size_t mostElements = 127;
    // The limit also keeps the numbers of PosTable entries within `std::int8_t` and the track
    // counts within `std::uint8_t`.
    MXF_ENFORCE(m_inputs.size() < mostElements, Exceptions::NotSupported, "There are too many tracks.");
    m_inputs.push_back({std::move(analyzer), pad, startOffset});
}

// Tracks and settings must be complete by now, as the source reads them in its constructor.
std::unique_ptr<Source> Mux::commit()
{
    return std::make_unique<FrameWrappedSource>(*this);
}

} // namespace MXF::SDK::GenericContainer::Multiplexer
