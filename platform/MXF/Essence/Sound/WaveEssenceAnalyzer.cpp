/*
 * Cuts the PCM of a Wave stream into edit units and describes it for an MXF container.
 * analyzeStart parses up to the data chunk and notes how many bytes of sound it announces;
 * readUnit then takes units of whole samples, sized by the cadence of the edit rate, until those
 * bytes or the source run out. The size queries, fillUp and readUnit share that one cadence, so a
 * unit's size follows from its position alone.
 */
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <utility>

namespace MXF::SDK::GenericContainer::Wave {

using namespace Metadata::Structural;
using Essence::Wave::WaveReader;

// The parser reads through the same m_reader that readUnit takes its units from, so after the
// headers the next bytes are the sound.
WaveEssenceAnalyzer::WaveEssenceAnalyzer(DataIO::SliceSource_ptr source)
    : EssenceAnalyzer(std::move(source)), m_wave(Templates::borrowed<DataIO::SliceSource>(m_reader))
{
}

// A count of 0 would give units without samples, and m_position would never advance.
void WaveEssenceAnalyzer::groupEditUnits(std::uint32_t count)
{
    MXF_ENFORCE(count > 0, Exceptions::InvalidValue, "A group has at least one edit unit.");
    m_group = count;
}

Mapping WaveEssenceAnalyzer::mapping() const
{
    const std::uint8_t kind = static_cast<std::uint8_t>(m_wrapping) + (m_aes3 ? 2 : 0);
    return {containerLabel(0x01, 0x06, kind), ItemType::Sound, kind};
}

// Sizes are constant only if a group spans whole periods of the cadence: 48 kHz at 30000/1001 has
// a period of 5, so groups of 5 hold 8008 samples each, while single units vary between 1601 and
// 1602.
bool WaveEssenceAnalyzer::isCBE() const
{
    const auto& samples = cadence();
    return samples && m_group % samples->period() == 0;
}

// Here the position counts groups, whereas m_position counts edit units. The cadence must exist,
// and the unit must not exceed its full size, as the subtraction is unsigned.
void WaveEssenceAnalyzer::fillUp(EditUnit& unit, std::uint64_t position) const
{
    constexpr std::uint8_t unsignedSilence = 0x80;
    const std::uint64_t fullSize = cadence()->samplesIn(position * m_group, m_group) * m_wave.numberBlockAlign();
    const DataIO::Slice silence = DataIO::Slice::allocate(fullSize - unit.chain.size());
    std::fill(silence.begin(), silence.end(), m_wave.bitsPerSample() <= 8 ? unsignedSilence : 0);
    unit.chain.push_back(silence);
}

std::uint32_t WaveEssenceAnalyzer::boundedEditUnitSize() const
{
    const auto& samples = cadence();
    return samples ? static_cast<std::uint32_t>(samples->mostSamplesIn(m_group) * m_wave.numberBlockAlign()) : 0;
}

const std::optional<Essence::SampleCadence>& WaveEssenceAnalyzer::cadence() const
{
    const std::uint32_t samplingRate = m_wave.samplesPerSecond();
    const Templates::Rational32 rate = editRate();
    // Either rate can differ from the last call, so the cached cadence is rebuilt on a change and
    // stays empty while a rate is 0.
    if (samplingRate != m_cadence.samplingRate || rate != m_cadence.editRate) {
        m_cadence.samplingRate = samplingRate;
        m_cadence.editRate = rate;
        m_cadence.cadence.reset();
        if (samplingRate != 0 && rate > 0)
            m_cadence.cadence.emplace(samplingRate, rate);
    }
    return m_cadence.cadence;
}

bool WaveEssenceAnalyzer::analyzeStart()
{
    if (!m_reader.fill(1))
        return false;
    MXF_ENFORCE(m_wave.nextChunk() == WaveReader::ChunkKind::Data && streamEditRate() > 0, Exceptions::InvalidFormat,
                "The essence is not a Wave stream of PCM.");
    if (m_wave.remainingData() != Essence::Wave::unknownSize)
        m_remaining = m_wave.remainingData();
    return true;
}

bool WaveEssenceAnalyzer::readUnit(EditUnit& unit)
{
    MXF_ENFORCE(editRate() > 0 && editRate() <= streamEditRate(), Exceptions::EditRateMismatch,
                "The edit rate must lie between 0 and the sampling rate.");
    const std::uint64_t blockAlign = m_wave.numberBlockAlign();
    const std::uint64_t fullSize = cadence()->samplesIn(m_position, m_group) * blockAlign;
    const std::uint64_t wanted = std::min(fullSize, m_remaining);
    // Nothing has been consumed yet, so the same unit can be tried again once more data is there.
    if (!m_reader.fill(wanted) && !m_reader.sourceEnded())
        return false;

    const std::uint64_t size = std::min(wanted, m_reader.cachedSize());
    MXF_ENFORCE(size % blockAlign == 0, Exceptions::InvalidFormat, "The PCM ends inside a sample.");
    if (endsInTheUnitBefore(size)) {
        m_reader.readChain(size);
        m_remaining = 0;
        return false;
    }
    unit.chain = m_reader.readChain(size);
    // A short last unit lasts as long as its samples: 800 at 48 kHz give 800/48000 of a second.
    unit.duration = size == fullSize ? unit.duration * static_cast<int>(m_group)
                                     : static_cast<int>(size / blockAlign) / streamEditRate();
    m_position += m_group;
    m_remaining -= size;
    return size > 0;
}

/// Of the `size` bytes that end the sound: whether they are its last sample alone, which begins before the exact start
/// of the next unit and so lies in the last one, as it does where the sound's frames began elsewhere in the cadence.
/// The last unit has gone, so the sample is left out rather than made a unit of its own, a frame more.
bool WaveEssenceAnalyzer::endsInTheUnitBefore(std::uint64_t size) const
{
    // At 48 kHz and 30000/1001, unit 2 starts at 3203.2 and is rounded down to 3203, so a lone
    // sample there is dropped; unit 1 starts at 1601.6, rounded up to 1602, and keeps its sample.
    return size == m_wave.numberBlockAlign() && m_group == 1 && m_position > 0 && m_reader.sourceEnded() &&
           m_reader.cachedSize() == size && cadence()->beginsInTheUnitBefore(m_position);
}

FileDescriptor* WaveEssenceAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    WAVEAudioEssenceDescriptor& descriptor =
        m_aes3 ? metadata.create<AES3AudioEssenceDescriptor>() : metadata.create<WAVEAudioEssenceDescriptor>();
    descriptor.audioSamplingRate(streamEditRate());
    descriptor.locked(true);
    descriptor.channelCount(m_wave.numberOfChannels());
    descriptor.quantizationBits(m_wave.bitsPerSample());
    descriptor.blockAlign(m_wave.numberBlockAlign());
    descriptor.avgBps(m_wave.avgBytesPerSecond());
    return &descriptor;
}

} // namespace MXF::SDK::GenericContainer::Wave
