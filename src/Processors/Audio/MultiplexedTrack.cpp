/*
 * Works out the track that results when several inputs are interleaved into one. The inputs are
 * checked first; then the first is cloned, and the channel counts, bounds and per-channel lists of
 * the others are added in their order. Wave data is built anew for the joined channels, and one
 * input with AES3 data is enough to make the result an AES3 track. The later steps divide and
 * dereference without checks of their own, so validate must run before them.
 */
#include "Processors/Audio/MultiplexedTrack.h"

#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Audio/SoundFormats.h"

#include <Vantrel/Types.h>

#include <algorithm>
#include <limits>

namespace Vantrel::Processors {
namespace {

using Handler = SoundTrackInfoHandler;
using Inputs = std::vector<SoundTrackInfo_const_ptr>;

// validate starts by passing the first input against itself, so its wave data and channel count
// are proven before another input is compared with them.
void enforceFitsFirst(const SoundTrackInfo& input, const SoundTrackInfo& first)
{
    KIV_ENFORCE(Handler::isPCMAudio(input) || Handler::isDolbyEAudio(input), InvalidFormat,
                L"PCMMultiplexerProcessor doesn't support sound essence encoding '"
                    << Kiv::Basic::enumToWString(input.m_soundEssenceEncoding) << L"' for the input.");
    KIV_ENFORCE(input.m_soundEssenceEncoding == first.m_soundEssenceEncoding, OperationNotAllowed,
                L"PCMMultiplexerProcessor requires all inputs having the same sound essence encoding.");
    KIV_ENFORCE(SoundFormats::isST382(input), InvalidFormat,
                L"PCMMultiplexerProcessor only support ST382 compliant inputs.");
    KIV_ENFORCE(input.m_waveData.has_value(), InvalidFormat,
                L"Input track info is expected to have non-empty WaveData.");
    KIV_ENFORCE(input.m_editRate == first.m_editRate, InvalidFormat,
                L"PCMMultiplexerProcessor doesn't support inputs having different edit rates.");
    KIV_ENFORCE(input.m_audioSamplingRate == first.m_audioSamplingRate, OperationNotAllowed,
                L"PCMMultiplexerProcessor doesn't support inputs having different audio sampling rates.");
    KIV_ENFORCE(input.m_quantizationBits == first.m_quantizationBits, OperationNotAllowed,
                L"PCMMultiplexerProcessor doesn't support inputs having different quantization.");

    const std::uint32_t blockAlign = input.m_waveData->m_blockAlign;
    KIV_ENFORCE(blockAlign != 0, InvalidFormat,
                L"PCMMultiplexerProcessor doesn't support an input with a BlockAlign of 0.");
    KIV_ENFORCE(input.m_channelsCount != 0 && blockAlign % input.m_channelsCount == 0, InvalidFormat,
                L"PCMMultiplexerProcessor doesn't support input track BlockAligned non-aligned to channels count.");
    // Equal quantization is not enough, as 24 bits may take 3 or 4 bytes: a stereo block of 6 goes
    // with a mono block of 3, but not with one of 4.
    KIV_ENFORCE(blockAlign / input.m_channelsCount == first.m_waveData->m_blockAlign / first.m_channelsCount,
                InvalidFormat, L"PCMMultiplexerProcessor doesn't support inputs having different bytes per sample.");
}

void validate(const Inputs& inputs)
{
    KIV_ENFORCE(!inputs.empty(), InvalidFormat, L"PCMMultiplexerProcessor received empty input tracks list.");
    for (const SoundTrackInfo_const_ptr& input : inputs) {
        KIV_ENFORCE(input != nullptr, InvalidFormat, L"Empty input track info is not expected.");
        enforceFitsFirst(*input, *inputs.front());
    }
    // The loop has shown that the encodings are equal, so looking at the first is enough.
    if (Handler::isDolbyEAudio(*inputs.front())) {
        KIV_ENFORCE(inputs.size() == 2 && inputs[0]->m_channelsCount == 1 && inputs[1]->m_channelsCount == 1,
                    OperationNotAllowed,
                    L"PCMMultiplexerProcessor only supports multiplexing 2 mono-channel Dolby-E sound tracks.");
    }
}

// The two lists must be different objects, since insert cannot take its range from the vector it
// changes.
template <class Entry>
void append(std::vector<Entry>& list, const std::vector<Entry>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

/// Every channel keeps its place in the lists: what an input does not have is filled in as mode 0 and an empty block.
AES3Data joinedAES3Data(const Inputs& inputs)
{
    // Blocks can be left out only if every input has AES3 data and none has blocks. A mono input
    // without AES3 data, joined to a stereo one with two modes and no blocks, gives three modes,
    // the first of them 0, and three empty blocks.
    const bool needsBlocks = std::ranges::any_of(inputs, [](const auto& input) {
        return !input->m_aes3Data || !input->m_aes3Data->m_fixedChannelStatusDataVector.empty();
    });

    AES3Data joined;
    for (const SoundTrackInfo_const_ptr& input : inputs) {
        // These are copies, so resizing them leaves the input as it is.
        auto [modes, blocks] = input->m_aes3Data.value_or(AES3Data{});
        modes.resize(input->m_channelsCount);
        blocks.resize(needsBlocks ? input->m_channelsCount : 0);
        append(joined.m_channelStatusModeVector, modes);
        append(joined.m_fixedChannelStatusDataVector, blocks);
    }
    return joined;
}

/// The samples keep the room that they have in the inputs, which for 20 bits is more than their length.
WaveData joinedWaveData(const SoundTrackInfo& first, std::uint32_t channels)
{
    const std::uint32_t bytesPerSample = first.m_waveData->m_blockAlign / first.m_channelsCount;
    // Multiplied in 64 bits so that the product cannot wrap, then held to the 16 bits of a block
    // align: at 3 bytes a sample, 21845 channels make 65535 and just fit.
    KIV_ENFORCE(std::uint64_t{bytesPerSample} * channels <= std::numeric_limits<std::uint16_t>::max(), InvalidFormat,
                L"PCMMultiplexerProcessor cannot put " << channels << L" channels into one track.");
    return Handler::constructWaveData(first.m_audioSamplingRate, channels, bytesPerSample * Core::BITS_IN_A_BYTE);
}

} // namespace

SoundTrackInfo_ptr describeMultiplexedTrack(const Inputs& inputs)
{
    validate(inputs);

    SoundTrackInfo_ptr track = inputs.front()->clone();
    for (auto input = inputs.begin() + 1; input != inputs.end(); ++input) {
        track->m_channelsCount += (*input)->m_channelsCount;
        track->m_boundedEditUnitSize += (*input)->m_boundedEditUnitSize;
        append(track->m_channelData, (*input)->m_channelData);
        append(track->m_physicalSourceTrackIDs, (*input)->m_physicalSourceTrackIDs);
    }
    // The sample width must come from the first input, because the track already has the joined
    // count: stereo in 6-byte blocks plus mono gives 6 / 2 = 3 bytes and a new block of 9, not 6 /
    // 3 = 2.
    track->m_waveData = joinedWaveData(*inputs.front(), track->m_channelsCount);

    // 0 stands for an unknown bound, so one such input spoils the sum: 5760 + 0 would pass for a
    // real limit.
    if (std::ranges::any_of(inputs, [](const auto& input) { return input->m_boundedEditUnitSize == 0; }))
        track->m_boundedEditUnitSize = 0;
    if (std::ranges::any_of(inputs, [](const auto& input) { return input->m_aes3Data.has_value(); })) {
        track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
        track->m_aes3Data = joinedAES3Data(inputs);
    }
    return track;
}

} // namespace Vantrel::Processors
