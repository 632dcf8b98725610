/*
 * Finds coded sound frames in a byte stream and hands them out one at a time, with the header
 * format left to the derived class. `findFrame` skips tags, padding and stray bytes until a whole
 * frame lies at the front of the cache, and leaves it there. The start, unit and descriptor
 * methods can therefore all call it in turn without losing a frame. The first frame found is kept
 * as the reference for rate, channels and coding.
 */
#include "platform/MXF/Essence/Sound/AudioFrameAnalyzer.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <string>
#include <utility>

namespace MXF::SDK::GenericContainer::MPEG {
namespace {

// Limits the stray bytes before the first frame; a stream that starts inside a frame may have
// nearly a frame of them.
constexpr std::uint64_t largestFrame = 8192;
constexpr std::uint64_t tagHeaderSize = 10;

/// Of an ID3 tag of either version; 0 if these bytes start none.
std::uint64_t tagSize(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint64_t version1Size = 128;
    if (bytes.size() < tagHeaderSize)
        return 0;
    DataIO::ByteReader reader(bytes);
    // Setting the low byte leaves three letters to compare, since the fourth byte is not part of
    // the name.
    const std::uint32_t name = reader.u32() | 0xFF;
    if (name == (DataIO::fourCC("TAG ") | 0xFF))
        return version1Size;
    if (name != (DataIO::fourCC("ID3 ") | 0xFF))
        return 0;
    std::uint64_t size = 0;
    // Each byte carries seven bits: 00 00 02 01 gives 2 * 128 + 1 = 257, so the tag takes 267
    // bytes with its header.
    for (const std::uint8_t sevenBits : reader.skip(2).bytes(4))
        size = size << 7 | (sevenBits & 0x7F);
    return tagHeaderSize + size;
}

} // namespace

AudioFrameAnalyzer::AudioFrameAnalyzer(DataIO::SliceSource_ptr source, const char* codingName)
    : EssenceAnalyzer(std::move(source)), m_codingName(codingName)
{
}

bool AudioFrameAnalyzer::analyzeStart()
{
    // Fails only when the source has ended without a frame; a buffer still being filled may yet
    // bring one.
    return findFrame() || !m_reader.sourceEnded();
}

bool AudioFrameAnalyzer::readUnit(EditUnit& unit)
{
    const std::optional<FrameHeader> frame = findFrame();
    if (!frame)
        return false;
    // `findFrame` has set `m_first` by now, if need be to this very frame.
    MXF_ENFORCE(!validates() || frame->samplingRate == m_first->samplingRate, Exceptions::InvalidFormat,
                "The sampling rate of the sound changes.");
    unit.chain = m_reader.readChain(frame->size);
    unit.duration = {frame->samples, frame->samplingRate};
    return true;
}

std::optional<AudioFrameAnalyzer::FrameHeader> AudioFrameAnalyzer::findFrame()
{
    while (m_reader.fill(headerSize)) {
        std::optional<FrameHeader> frame = headerAt(0);
        // Among stray bytes a header may be chance, unless another follows its frame.
        const bool needsProof = m_strayBytes > 0;
        // Too few bytes so far: nothing of this frame is consumed, and the next call tries it
        // again.
        if (frame && !m_reader.fill(frame->size + (needsProof ? headerSize : 0)) && !m_reader.sourceEnded())
            return std::nullopt;
        // A frame that ends exactly with the last cached byte needs no successor. Otherwise the
        // missing header exposes a chance match, and the search goes on one byte later.
        if (frame && needsProof && m_reader.cachedSize() != frame->size && !headerAt(frame->size))
            frame.reset();

        // Reached only after the source has ended, so this is a cut-off last frame, dropped below.
        if (frame && m_reader.cachedSize() < frame->size)
            break;
        if (frame) {
            m_strayBytes = 0;
            m_first = m_first.value_or(*frame);
            return frame;
        }
        if (!skipOtherBytes())
            return std::nullopt;
    }
    if (m_reader.sourceEnded())
        m_reader.skip(m_reader.cachedSize());
    return std::nullopt;
}

// Looks only at what is cached; the caller must have filled the reader far enough.
std::optional<AudioFrameAnalyzer::FrameHeader> AudioFrameAnalyzer::headerAt(std::uint64_t offset)
{
    if (m_reader.cachedSize() < offset + headerSize)
        return std::nullopt;
    std::uint8_t bytes[headerSize];
    m_reader.cache().copyTo(offset, bytes);
    return parseHeader(bytes);
}

bool AudioFrameAnalyzer::skipOtherBytes()
{
    const DataIO::Slice start = m_reader.peek(tagHeaderSize);
    const std::uint64_t tag = tagSize(start.bytes());
    // A tag must be cached whole before it is skipped, and ten bytes are needed to tell whether
    // there is one.
    if (!m_reader.fill(tag != 0 ? tag : tagHeaderSize) && !m_reader.sourceEnded())
        return false;
    // Zeros right after a frame pass as padding, but once a stray byte has been counted, zeros
    // count as well.
    if (tag == 0 && (start[0] != 0 || m_strayBytes > 0)) {
        ++m_strayBytes;
        // Before the first frame the limit holds with or without validation. After it, validation
        // throws at the first stray byte, and without validation none throws.
        if (m_first ? validates() : m_strayBytes > largestFrame) {
            throw Exceptions::InvalidFormat("The essence is not valid " + std::string(m_codingName) + " near byte " +
                                            std::to_string(m_reader.absoluteOffset()) + ": no frame starts there.");
        }
    }
    m_reader.skip(tag != 0 ? tag : 1);
    return true;
}

Metadata::Structural::FileDescriptor* AudioFrameAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    constexpr std::uint32_t nominalBits = 16;
    // The descriptor may be asked for before a frame has been found, so this searches for one if
    // necessary.
    MXF_ENFORCE(m_first || findFrame(), Exceptions::InvalidFormat, "There is no sound frame to describe.");
    auto& descriptor = metadata.create<Metadata::Structural::MPEGAudioDescriptor>();
    descriptor.audioSamplingRate(Templates::Rational32(m_first->samplingRate));
    descriptor.locked(true);
    descriptor.channelCount(m_first->channels);
    descriptor.quantizationBits(nominalBits);
    descriptor.soundEssenceCompression(codingOr(m_first->coding));
    if (m_first->kilobitsPerSecond != 0)
        descriptor.mpegAudioBitRate(m_first->kilobitsPerSecond);
    return &descriptor;
}

Templates::Rational32 AudioFrameAnalyzer::streamEditRate() const
{
    // One frame is one unit: 48000 Hz with 1024 samples gives 46.875 units a second.
    return m_first ? Templates::Rational32(m_first->samplingRate, m_first->samples) : 0;
}

} // namespace MXF::SDK::GenericContainer::MPEG
