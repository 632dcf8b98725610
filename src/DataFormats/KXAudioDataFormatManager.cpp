/*
 * Finds Kestrix transforms between compressed sound tracks and PCM, and turns the chosen one into
 * a mapping. A decoder is looked up by the source track and an encoder by the target track; both
 * lookups meet in queryCapabilities, which pairs each transform with a description of its PCM
 * side. The create methods then pick the pair whose PCM track matches the other end, while the
 * query methods hand out the tracks alone. The manager itself comes from a registry cache, and
 * each thread holds on to the one it obtained last.
 */
#include "DataFormats/KXAudioDataFormatManager.h"

#include "DataFormats/Kestrix/AacOperatingPoints.h"
#include "DataFormats/Kestrix/KXDataFormatManagerCommonImpl.h"
#include "DataFormats/Kestrix/SoundNodes.h"
#include "DataFormats/Kestrix/SoundPresets.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Utilities/FeatureRegistry.h"

#include <optional>

namespace Vantrel::Processors {

namespace {

using Handler = SoundTrackInfoHandler;
using Capability = KXTransformCapability<SoundTrackInfo>;
using CapabilityList = std::vector<Capability>;

// In bits per second, whereas the bit rate of a track is stored in thousands of them.
constexpr std::uint32_t maxDefaultAacBitRatePerChannel = 96'000;

// The first capability at distance 0 wins, so the order of the list decides between equal ones.
std::optional<Capability> findExactMatch(const CapabilityList& capabilities, const SoundTrackInfo& reference)
{
    for (const Capability& capability : capabilities) {
        const SoundTrackInfo& offered = *capability.m_trackInfo;
        // The distance does not tell floats from integers of the same size, nor one byte order from the other.
        const bool sameSamples =
            !Handler::isPCMAudio(reference) || offered.m_soundEssenceEncoding == reference.m_soundEssenceEncoding;
        if (sameSamples && Handler::computeUncompressedDistance(offered, reference) == 0)
            return capability;
    }
    return std::nullopt;
}

// Starts from a clone of the source, so that whatever the target does not override below, such as
// the channel count, is taken from the PCM track being encoded.
SoundTrackInfo_ptr fillEncodeTarget(const SoundTrackInfo& source, const SoundTrackInfo& target)
{
    SoundTrackInfo_ptr filled = source.clone();
    filled->m_soundEssenceEncoding = target.m_soundEssenceEncoding;
    filled->m_soundEssenceWrapping = target.m_soundEssenceWrapping;
    filled->m_quantizationBits = target.m_quantizationBits;
    filled->m_audioSamplingRate = target.m_audioSamplingRate;
    // The clone may carry wave or AES3 data of the source, which would not describe the encoded
    // track.
    filled->m_waveData.reset();
    filled->m_aes3Data.reset();
    filled->m_mpegAudioData = target.m_mpegAudioData;
    // Runs last, so that it works on the combined fields of both tracks.
    Handler::fix(*filled, /*checkOnly=*/false);
    return filled;
}

} // namespace

class KXAudioDataFormatManager::Impl final : public KXDataFormatManagerCommonImpl<SoundTrackInfo> {
public:
    CapabilityList queryDecodeCapabilities(const SoundTrackInfo& source) const
    {
        return queryCapabilities(source, /*forEncode=*/false, {});
    }

    CapabilityList queryEncodeCapabilities(const SoundTrackInfo& target, std::wstring_view label) const
    {
        return queryCapabilities(target, /*forEncode=*/true, label);
    }

private:
    CapabilityList queryCapabilities(const SoundTrackInfo& compressed, bool forEncode, std::wstring_view label) const
    {
        CapabilityList capabilities;
        for (const KXTransformMapping& mapping : createDFMCapabilities(compressed, forEncode, label)) {
            // The PCM side is the mapping's source when encoding and its target when decoding. A
            // transform whose PCM side yields no track is left out.
            if (auto pcm = createUncompressedSoundTrack(forEncode ? *mapping.source : *mapping.target, compressed))
                capabilities.push_back({mapping, std::move(pcm)});
        }
        return capabilities;
    }

    void initializeEncoderPresets(KXPresetMap<SoundTrackInfo>& presets) const override
    {
        initializeSoundPresets(presets);
    }

    NIBPtr<codecs::IKXNode> createDFMIdentifyQuery(const SoundTrackInfo& track) const override
    {
        return createSoundIdentifyQuery(track);
    }
};

KXAudioDataFormatManager::KXAudioDataFormatManager() : m_impl(std::make_unique<Impl>()) {}

// Defined here because the unique_ptr needs the complete Impl to delete it.
KXAudioDataFormatManager::~KXAudioDataFormatManager() = default;

KXAudioDataFormatManager* KXAudioDataFormatManager::instance()
{
    // The address of this static serves as the cache key; its value does not matter.
    static const char cacheKey = 0;
    // The registry drops the manager when a toggle changes, which another thread may do at any time.
    thread_local std::shared_ptr<KXAudioDataFormatManager> inUse;
    // The thread's own reference keeps the returned raw pointer alive even after the registry has
    // let go. Assigning to it may destroy the manager from an earlier call, so callers must not
    // hold a pointer across calls.
    inUse = Utilities::FeatureRegistry::instance().cachedItem<KXAudioDataFormatManager>(
        &cacheKey, [] { return new KXAudioDataFormatManager; });
    return inUse.get();
}

KXSoundMapping_ptr KXAudioDataFormatManager::createDecodeMapping(const SoundTrackInfo& source,
                                                                 const SoundTrackInfo& target) const
{
    const std::optional<Capability> chosen = findExactMatch(m_impl->queryDecodeCapabilities(source), target);
    if (!chosen)
        return nullptr;
    // The match is made first, on the track as described; the precharge is cleared only for the
    // track that goes into the mapping.
    chosen->m_trackInfo->m_framePreCharge = 0;
    return makeDataFormatMapping(chosen->m_mapping, chosen->m_trackInfo);
}

KXSoundMapping_ptr KXAudioDataFormatManager::createEncodeMapping(const SoundTrackInfo& source,
                                                                 const SoundTrackInfo& target,
                                                                 std::wstring_view targetLabel) const
{
    const SoundTrackInfo_ptr filled = fillEncodeTarget(source, target);
    // The filled target finds the encoder, but the source is what its PCM side has to match. The
    // mapping then carries the filled compressed track, not the PCM one.
    const std::optional<Capability> chosen =
        findExactMatch(m_impl->queryEncodeCapabilities(*filled, targetLabel), source);
    return chosen ? makeDataFormatMapping(chosen->m_mapping, filled) : nullptr;
}

auto KXAudioDataFormatManager::queryDecodeTargetCapabilities(const SoundTrackInfo& source) const -> Capabilities
{
    return tracksOf(m_impl->queryDecodeCapabilities(source));
}

auto KXAudioDataFormatManager::queryEncodeSourceCapabilities(const SoundTrackInfo& target,
                                                             std::wstring_view targetLabel) const -> Capabilities
{
    return tracksOf(m_impl->queryEncodeCapabilities(target, targetLabel));
}

SoundTrackInfo_ptr KXAudioDataFormatManager::queryNativeCompressedTrackInfo(const SoundTrackInfo& track) const
{
    // An encoder is found only by a label, so the decoders alone tell what Kestrix knows.
    return m_impl->queryDecodeCapabilities(track).empty() ? nullptr : track.clone();
}

void KXAudioDataFormatManager::fillTargetDefaults(SoundTrackInfo& target) const
{
    if (!target.m_mpegAudioData)
        target.m_mpegAudioData.emplace();
    // A bit rate that is already set is kept, whatever its size.
    if (target.m_mpegAudioData->m_mpegAudioBitrate)
        return;

    // A whole sampling rate such as 48000/1 has its value in the numerator.
    const AacOperatingPoint low{kxAacMpegVersion(target.m_soundEssenceEncoding), target.m_channelsCount,
                                static_cast<std::uint32_t>(target.m_audioSamplingRate.numerator())};
    // The two bounds differ only in their bit rate, so version, channel count and sampling rate
    // stay fixed in the search.
    AacOperatingPoint high = low;
    // The added 1 puts the limit itself below the upper bound: for two channels the bound is 2 *
    // 96,000 + 1 = 192,001, and a point at exactly 192,000 can still be chosen.
    high.bitRate = low.channelCount * maxDefaultAacBitRatePerChannel + 1;

    const std::span<const AacOperatingPoint> points = aacOperatingPointsRange(low, high);
    if (points.empty()) {
        KIV_THROW(NotImplemented, L"Cannot choose bitrate for MPEG version "
                                      << low.mpegVersion << L", channel count " << low.channelCount
                                      << L" and sampling rate " << low.samplingRate);
    }
    // The last point is the one with the highest bit rate; 192,000 is stored as 192.
    target.m_mpegAudioData->m_mpegAudioBitrate = points.back().bitRate / 1000;
}

} // namespace Vantrel::Processors
