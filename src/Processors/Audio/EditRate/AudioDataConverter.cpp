/*
 * Gathers sound in one buffer and cuts edit units from it, each made by the subclass in
 * readNextData and handed to the sink by writeNextUnit. While data arrives, splitData cuts only
 * when the look-ahead is filled; flush closes the buffer and cuts what is left. PCM units follow a
 * cadence of samples, so their look-ahead must cover the largest of them.
 */
#include "Processors/Audio/EditRate/AudioDataConverter.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"

#include <algorithm>

namespace Vantrel::Processors::AudioEditRateConverterHelperClasses {
namespace {

std::uint64_t pcmLookAhead(const SoundTrackInfo& track)
{
    KIV_ENFORCE(SoundTrackInfoHandler::isPCMAudio(track), InvalidFormat,
                L"PCMAudioDataConverter doesn't support " << Kiv::Basic::enumToWString(track.m_soundEssenceEncoding)
                                                          << L".");
    const std::uint64_t largestUnit = largestPCMUnitSize(track);
    KIV_ENFORCE(largestUnit > 0, InvalidFormat, L"PCMAudioDataConverter cannot cut sound without a sampling rate.");
    return std::max<std::uint64_t>(track.m_boundedEditUnitSize, largestUnit);
}

} // namespace

std::uint64_t largestPCMUnitSize(const SoundTrackInfo& track)
{
    const DataIO::SoundCadence cadence(track.m_audioSamplingRate, track.m_editRate);
    return cadence.mostSamplesInAUnit() * track.m_waveData->m_blockAlign;
}

// A look-ahead of at least one byte stops the loop in splitData at an empty buffer, even for a
// track whose bound is 0.
AudioDataConverter::AudioDataConverter(std::uint64_t lookAhead)
    : m_bufferSource(std::make_shared<MXF::SDK::DataIO::BufferSliceSource>()),
      m_lookAhead(std::max<std::uint64_t>(lookAhead, 1))
{
}

void AudioDataConverter::splitData(DataIO::ElementUnit&& unit, DataIO::ElementUnitSink& sink)
{
    if (unit.size() == 0)
        return;
    m_bytesReceived += unit.size();
    m_bufferSource->write(unit.extractChainData());
    // Bytes that a reader has already cached are not counted, which can delay a unit but not cut
    // one too early.
    while (m_bufferSource->accessible() >= m_lookAhead && writeNextUnit(sink)) {
    }
}

void AudioDataConverter::flush(DataIO::ElementUnitSink& sink)
{
    m_bufferSource->close();
    if (m_bytesReceived == 0)
        return;
    // The total received counts, not the rest: with a look-ahead of 7680 bytes, 10000 bytes give
    // one unit and a rest of 2320 that is still cut, whereas a PCM stream of 5000 bytes gives none
    // and throws below.
    if (m_bytesReceived >= m_lookAhead || acceptsShortStream()) {
        while (writeNextUnit(sink)) {
        }
    }
    KIV_REQUIRE(m_editUnitsWritten > 0, InvalidState,
                L"AudioEditRateConverter hasn't received enough data to produce any output.");
}

bool AudioDataConverter::writeNextUnit(DataIO::ElementUnitSink& sink)
{
    std::optional<DataIO::ElementUnit> unit = readNextData();
    if (!unit)
        return false;
    sink.write(std::move(*unit));
    ++m_editUnitsWritten;
    return true;
}

PCMAudioDataConverter::PCMAudioDataConverter(const SoundTrackInfo& track)
    : AudioDataConverter(pcmLookAhead(track)), m_cadence(track.m_audioSamplingRate, track.m_editRate),
      m_blockAlign(track.m_waveData->m_blockAlign), m_reader(m_bufferSource)
{
}

std::optional<DataIO::ElementUnit> PCMAudioDataConverter::readNextData()
{
    const std::uint64_t available = m_bufferSource->accessible() + m_reader.cachedSize();
    if (available == 0)
        return std::nullopt;

    // At 48000 Hz and 30000/1001 units a second, a unit lasts 1601.6 samples, so the size is asked
    // for anew each time, before the cadence moves on.
    const std::uint64_t size = m_cadence.samples() * m_blockAlign;
    m_cadence.advance();
    // The look-ahead sees to it that only the last unit can fall short.
    DataIO::Chain samples(m_reader.readAligned(std::min(size, available)));
    if (available < size)
        samples.push_back(DataIO::Slice::zeroed(size - available));
    return DataIO::ElementUnit(std::move(samples));
}

} // namespace Vantrel::Processors::AudioEditRateConverterHelperClasses
