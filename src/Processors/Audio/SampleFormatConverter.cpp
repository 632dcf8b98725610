/*
 * Carries out what the float and integer converters have in common: checking the source,
 * describing the output and turning each pushed unit into a new one. A subclass validates the
 * source before this constructor runs, then calls convertTo from its own constructor to set the
 * target format. From then on each unit is checked against the block align, given a target buffer
 * of the right size and handed to the subclass's convertSamples.
 */
#include "Processors/Audio/SampleFormatConverter.h"

#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Audio/SoundFormats.h"

#include <Vantrel/Types.h>

namespace Vantrel::Processors {

// Meaningful only for a float format, as any encoding other than big-endian float yields
// little-endian.
std::endian SampleFormatConverter::Format::floatOrder() const
{
    const bool big = encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE;
    return big ? std::endian::big : std::endian::little;
}

// The wave data is dereferenced here unchecked, so subclasses must have run enforceSampleLayout on
// the source. As m_to is copied from m_from, m_from must be declared first.
SampleFormatConverter::SampleFormatConverter(const MediaSessionInternal& session, const wchar_t* name,
                                             const UpstreamControls& controls, const SoundTrackInfo_const_ptr& source,
                                             const Wording& wording)
    : SingleTrackProcessor(session, name, controls, source, {L"_pushInput", L"_pushOutput", wording.unconnected}),
      m_from{source->m_soundEssenceEncoding, SoundFormats::sampleWidth(*source)}, m_to(m_from), m_wording(wording),
      m_blockAlign(source->m_waveData->m_blockAlign)
{
}

void SampleFormatConverter::enforceSource(const SoundTrackInfo_const_ptr& source)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info is not expected.");
}

void SampleFormatConverter::enforceWholeBytes(std::uint32_t quantizationBits, const wchar_t* className)
{
    // Zero needs its own test because it passes the remainder check; 20 bits fail with a remainder
    // of 4.
    KIV_ENFORCE(quantizationBits != 0 && quantizationBits % Core::BITS_IN_A_BYTE == 0, OperationNotAllowed,
                className << L" only supports byte-aligned samples quantization.");
}

void SampleFormatConverter::enforceSampleLayout(const SoundTrackInfo& source, const wchar_t* className)
{
    KIV_ENFORCE(source.m_waveData.has_value(), OperationNotAllowed,
                L"WaveData not present when creating " << className << L".");
    // Stereo at 24 bits, for example, needs a block align of 6. Without this, write could not
    // treat a unit as a plain row of samples.
    KIV_ENFORCE(SoundFormats::hasPackedSamples(source), InvalidFormat,
                L"Block align information doesn't match the quantization bits and channel count. Block align is "
                    << source.m_waveData->m_blockAlign << L", quantization bits are " << source.m_quantizationBits
                    << L" and channel count is " << source.m_channelsCount << L".");
}

void SampleFormatConverter::convertTo(SoundTrackInfo::SoundEssenceEncoding encoding, std::uint32_t quantizationBits)
{
    m_to = {encoding, static_cast<std::uint32_t>(quantizationBits / Core::BITS_IN_A_BYTE)};
    // Replays a refresh with the current input track to produce the first output description, so
    // m_to must be set before it.
    notifyRefresh(0, pushInput().trackInfo(0));
}

void SampleFormatConverter::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    const SoundTrackInfo& source = *qv_track_cast<SoundTrackInfo>(track.get());
    SoundTrackInfo_ptr target;
    if (m_from.encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_AIFF) {
        // For an AIFF source only the encoding changes; all other fields of the clone are kept and
        // the edit unit size is not updated.
        target = source.clone();
        target->m_soundEssenceEncoding = m_to.encoding;
    } else {
        target = SoundFormats::withSamples(source, m_to.encoding, m_to.width * Core::BITS_IN_A_BYTE);
        SoundFormats::updateBoundedEditUnitSize(*target);
    }
    describeOutput(std::move(target));
}

// Without a sink the unit is dropped before any check.
void SampleFormatConverter::write(DataIO::ElementUnit&& unit)
{
    DataIO::ElementUnitSink* sink = openOutputSink();
    if (!sink)
        return;
    DataIO::requireNoPosTableOffset(unit, m_wording.className);
    KIV_ENFORCE(!unit.empty(), InvalidState, m_wording.className << L" received a null " << m_wording.unit << L".");
    KIV_ENFORCE(unit.size() % m_blockAlign == 0, InvalidFormat,
                m_wording.className << L" received a " << m_wording.unit
                                    << L" whose size does not match the block alignment described. "
                                    << m_wording.unitAtSentenceStart << L" size was " << unit.size()
                                    << L" and current block align is " << m_blockAlign << L".");

    const DataIO::Slice source = unit.extractContiguousBuffer();
    // Counts the samples of all channels together. A stereo float unit of 8000 bytes has 2000
    // samples, and a 24-bit target then takes 6000 bytes.
    const std::size_t samples = source.size() / m_from.width;
    DataIO::Slice target = SoundFormats::allocateSamples(samples * m_to.width);
    convertSamples(source.data(), target.data(), samples);
    sink->write(DataIO::ElementUnit(std::move(target)));
}

} // namespace Vantrel::Processors
