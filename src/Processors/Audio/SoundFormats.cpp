/*
 * Answers layout questions about a sound track description and derives new descriptions from one.
 * A derived description starts as a clone, gets its changed fields, and then has its wave data
 * rebuilt from them. The bounded edit-unit size is left out of that step, so a caller that has
 * finished changing the format refreshes it with a separate call.
 */
#include "Processors/Audio/SoundFormats.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/Media/AES3Utils.h"

#include <Vantrel/Types.h>

namespace Vantrel::Processors::SoundFormats {
namespace {

void rebuildWaveData(SoundTrackInfo& track)
{
    // Reads the rate, channel count and word length from the track itself, so these must be set
    // first; otherwise the wave data would describe the old layout.
    track.m_waveData = SoundTrackInfoHandler::constructWaveData(track.m_audioSamplingRate, track.m_channelsCount,
                                                                track.m_quantizationBits);
}

template <class Entry>
std::vector<Entry> onlyEntry(const std::vector<Entry>& list, std::size_t index)
{
    if (index >= list.size())
        return {};
    return {list[index]};
}

} // namespace

bool isST382(const SoundTrackInfo& track)
{
    return track.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382 ||
           track.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
}

bool isFloat(SoundTrackInfo::SoundEssenceEncoding encoding)
{
    return encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_LE ||
           encoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED_FLOAT_BE;
}

bool hasWholeByteSamples(const SoundTrackInfo& track)
{
    // A length of 20 bits leaves 4 over and fails, while 24 passes. Zero passes here too, but
    // `hasPackedSamples` turns it away, as a width of 0 cannot match a non-zero block align.
    return track.m_quantizationBits % Core::BITS_IN_A_BYTE == 0;
}

std::uint32_t sampleWidth(const SoundTrackInfo& track)
{
    // Rounds down, 20 bits giving 2, so the result is exact only where `hasWholeByteSamples`
    // holds.
    return track.m_quantizationBits / Core::BITS_IN_A_BYTE;
}

bool hasPackedSamples(const SoundTrackInfo& track)
{
    // Six channels of 24 bits need a block align of 3 * 6 = 18. The test for zero also protects
    // `wholeFrames`, which divides by the block align.
    return track.m_waveData && track.m_waveData->m_blockAlign != 0 &&
           track.m_waveData->m_blockAlign == std::uint64_t{sampleWidth(track)} * track.m_channelsCount;
}

SoundTrackInfo_ptr asMono(const SoundTrackInfo& source)
{
    SoundTrackInfo_ptr track = source.clone();
    track->m_channelsCount = 1;
    rebuildWaveData(*track);
    return track;
}

SoundTrackInfo_ptr withSamples(const SoundTrackInfo& source, SoundTrackInfo::SoundEssenceEncoding encoding,
                               std::uint32_t quantizationBits)
{
    SoundTrackInfo_ptr track = source.clone();
    track->m_soundEssenceEncoding = encoding;
    track->m_quantizationBits = quantizationBits;
    rebuildWaveData(*track);
    return track;
}

SoundTrackInfo_ptr channelTrack(const SoundTrackInfo& source, std::uint32_t channel)
{
    SoundTrackInfo_ptr track = asMono(source);
    // Channels get consecutive IDs from the source's own: with a source ID of 5, channel 2 becomes
    // track 7.
    track->m_trackID += channel;
    if (source.m_aes3Data)
        track->m_aes3Data = Utilities::Media::AES3Utils::rebuildAES3DataForChannel(*source.m_aes3Data, channel);
    track->m_channelData = onlyEntry(source.m_channelData, channel);
    track->m_physicalSourceTrackIDs = onlyEntry(source.m_physicalSourceTrackIDs, channel);
    return track;
}

void updateBoundedEditUnitSize(SoundTrackInfo& track)
{
    if (track.m_boundedEditUnitSize != 0)
        track.m_boundedEditUnitSize = SoundTrackInfoHandler::boundedEditUnitSize(track);
}

std::uint64_t wholeFrames(std::uint64_t size, std::uint32_t blockAlign)
{
    // Expects a block align other than zero. With 6 bytes a frame, 4800 bytes give 800 frames,
    // 4802 throw, and an empty slice gives 0.
    if (size % blockAlign != 0)
        KIV_THROW(InvalidFormat, L"PCM audio slice of size " << size << L" is not aligned to the block align "
                                                             << blockAlign << L". A unit of PCM holds whole samples "
                                                             << L"of every channel, " << blockAlign << L" bytes each.");
    return size / blockAlign;
}

DataIO::Slice allocateSamples(std::uint64_t size)
{
    return DataIO::Slice(DataIO::QVMemoryBlockFactory::instance().create(size));
}

} // namespace Vantrel::Processors::SoundFormats
