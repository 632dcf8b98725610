/*
 * Cuts a stream of AES3 elements into edit units and describes them as sound. The first element,
 * kept by `analyzeStart`, yields the stream's edit rate, the channels of the silence used as
 * filler, and the channel count of the descriptor. The edit rate in turn sets the size of the
 * largest element, against which `readUnit` measures the others.
 */
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"

#include "platform/MXF/Essence/Sound/S331MMux.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <bit>
#include <utility>

namespace MXF::SDK::GenericContainer::AES3 {
namespace {

using Header = Essence::S331MElementHeader;
using Templates::Rational32;

constexpr Rational32 rate525(30000, 1001);

} // namespace

AES3EssenceAnalyzer::AES3EssenceAnalyzer(DataIO::SliceSource_ptr source, S356MConstraints constraints)
    : EssenceAnalyzer(std::move(source)), m_constraints(constraints)
{
}

Mapping AES3EssenceAnalyzer::mapping() const
{
    return {D10::containerLabel(m_constraints, editRate()), ItemType::CPSound, 0x10};
}

void AES3EssenceAnalyzer::fillUp(EditUnit& unit, std::uint64_t position) const
{
    // The position selects the place in the cadence, so that a silent element has the sample count
    // due there.
    const Essence::SampleCadence cadence(Header::samplingRate, editRate());
    unit.chain = DataIO::Chain(Essence::silentS331MElement(cadence, position, m_first.validChannels));
}

Rational32 AES3EssenceAnalyzer::streamEditRate() const
{
    if (m_first.sampleCount == 0)
        return 0;
    // At 48000 Hz a unit of the 30000/1001 rate lasts 1601.6 samples, so its elements hold 1601 or
    // 1602 and dividing by either would miss the exact rate. Other counts divide evenly: 1920
    // gives 25.
    const bool is525 = m_first.sampleCount == 1601 || m_first.sampleCount == 1602;
    return is525 ? rate525 : Rational32(Header::samplingRate, m_first.sampleCount);
}

std::uint32_t AES3EssenceAnalyzer::streamEditUnitSize() const
{
    if (editRate() <= 0)
        return 0;
    // Sized for the longest element of the cadence, such as 1602 samples at 30000/1001.
    const std::uint64_t samples = Essence::SampleCadence(Header::samplingRate, editRate()).mostSamplesIn();
    return static_cast<std::uint32_t>(Header::size + samples * Header::bytesPerSample);
}

bool AES3EssenceAnalyzer::analyzeStart()
{
    if (!m_reader.fill(1) || !hasRestOfUnit(Header::size))
        return false;
    m_first = *peekHeader(0);
    MXF_ENFORCE(m_first.sampleCount > 0, Exceptions::InvalidFormat, "The essence is not AES3 elements.");
    return true;
}

bool AES3EssenceAnalyzer::readUnit(EditUnit& unit)
{
    if (!m_reader.fill(1) || !hasRestOfUnit(Header::size))
        return false;
    std::uint64_t size = peekHeader(0)->elementSize();
    const std::uint64_t fullSize = streamEditUnitSize();
    // An element must hold at least one sample and no more than the largest. Validation also
    // allows it at most two samples fewer: with a largest count of 1602, 1600 to 1602 pass.
    MXF_ENFORCE(size > Header::size && size <= fullSize &&
                    (!validates() || size + 2 * Header::bytesPerSample >= fullSize),
                Exceptions::InvalidFormat, "The sample count of an AES3 element does not match the edit rate.");
    if (!hasRestOfUnit(size))
        return false;

    // Some writers make the shorter elements of a cadence as long as the others with zeros.
    if (size < fullSize) {
        // Looks just behind the short element: either the next header is there, or zeros that
        // parse as a header without samples.
        const std::optional<Header> next = peekHeader(size);
        // Whether padding follows cannot be told yet. Nothing has been consumed, so a later call
        // can start again from the same element.
        if (!next && !m_reader.sourceEnded())
            return false;
        if (next && next->sampleCount == 0) {
            // The padding becomes part of the unit; left in the cache, it would be taken for the
            // next element and fail the size check.
            size = fullSize;
            if (!hasRestOfUnit(size))
                return false;
        }
    }
    unit.chain = m_reader.readChain(size);
    return true;
}

// Leaves the bytes in the cache, so `readUnit` can look ahead before it decides how much to take.
std::optional<Header> AES3EssenceAnalyzer::peekHeader(std::uint64_t offset)
{
    if (!m_reader.fill(offset + Header::size))
        return std::nullopt;
    const DataIO::Slice bytes = m_reader.cache().makeSlice(offset, Header::size);
    DataIO::ByteReader reader(bytes.bytes());
    return Header::parse(reader);
}

Metadata::Structural::FileDescriptor* AES3EssenceAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    auto& descriptor = metadata.create<Metadata::Structural::GenericSoundEssenceDescriptor>();
    descriptor.audioSamplingRate(Rational32(Header::samplingRate));
    descriptor.locked(true);
    // The width of the bit mask counts gaps too: 0b0101 gives 3 channels. A mask of 0 marks none
    // as valid, and then the full number is stated.
    descriptor.channelCount(m_first.validChannels == 0 ? Header::channels : std::bit_width(m_first.validChannels));
    descriptor.quantizationBits(24);
    return &descriptor;
}

} // namespace MXF::SDK::GenericContainer::AES3
