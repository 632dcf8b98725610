#include "DataFormats/QPAudioDataFormatManager.h"

#include "Kiv/Assert.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Pellion/Channel.h"
#include "platform/Components/ComponentFactory.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Processors {

namespace {

using namespace Pellion;
using Format_ptr = UzoPtr<IDataFormat>;

constexpr std::uint32_t pcmBits = 16;

constexpr std::pair<int, AudioSamplingRate> samplingRates[] = {
    {11'025, kRate_11025}, {16'000, kRate_16000}, {22'050, kRate_22050}, {24'000, kRate_24000},
    {32'000, kRate_32000}, {44'100, kRate_44100}, {48'000, kRate_48000}, {96'000, kRate_96000},
};

/// The parameters of a compressed format that no track describes.
constexpr Key defaultedKeys[] = {kMPEGAudioEmphasis, kPsychoAcousticModel, kCompressedFrameSizeInBytes,
                                 kNumSamplesPerFramePerChannel};

bool isWrappedLayer2(const SoundTrackInfo& track)
{
    return track.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2 &&
           track.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2;
}

AudioSamplingRate toQPSamplingFrequency(const MXF::SDK::Templates::Rational32& rate)
{
    for (const auto& [hertz, code] : samplingRates) {
        if (rate == hertz)
            return code;
    }
    KIV_THROW(NotImplemented, L"Audio sampling rate " << rate << L" is not supported.");
}

void setParameter(IDataFormat& format, Key key, std::uint32_t value, std::wstring_view name)
{
    KIV_ENFORCE(QPSUCCEEDED(format.SetParameter(key, value)), Assertion, L"Could not set " << name << L".");
}

/// A new format with the track's channels and sampling rate. `kind` names it in messages.
Format_ptr createFormat(const _uzoUID& classId, const std::wstring& kind, const SoundTrackInfo& track)
{
    auto format = Jovix::Uzo::createComponent<IDataFormat>(*Utilities::uzoComponentFactory(), classId);
    KIV_ENFORCE(!format.isNull(), Assertion, L"Could not create " << kind << L" audio data format object.");
    KIV_ENFORCE(QPSUCCEEDED(format->Reset()), Assertion, L"Failed to reset " << kind << L" audio data format.");

    const std::uint32_t channels = track.m_channelsCount;
    KIV_ENFORCE(channels == 1 || channels == 2, InvalidFormat,
                L"Only mono and dual-channel sound tracks are supported.");
    setParameter(*format, kAudioCompressionMode, channels == 1 ? kAudioMode_Mono : kAudioMode_DualChannel,
                 L"audio compression mode for " + kind + L" data format");
    setParameter(*format, kAudioSamplingRate, toQPSamplingFrequency(track.m_audioSamplingRate),
                 L"audio sampling rate for " + kind + L" data format");
    return format;
}

UzoPtr<IAudioDataFormatEnumerator> createEnumerator()
{
    UzoPtr<IAudioDataFormatEnumerator> enumerator;
    const UzoResult result = Utilities::uzoComponentFactory()->CreateComponent(
        UzoCompID_AudioDataFormatEnumerator, nullptr, IID_IAudioDataFormatEnumerator, enumerator.outArgUntyped());
    KIV_ENFORCE(result == UzoResult_OK, Assertion,
                L"Could not create audio data format enumerator for audio data format.");
    KIV_ENFORCE(!enumerator.isNull(), Assertion, L"Could not get audio data format enumerator.");
    return enumerator;
}

void setDefaultCDFParameterValue(IDataFormat& format, const UndefinedParameter& parameter)
{
    const bool isExpected = std::ranges::count(defaultedKeys, parameter.key) != 0;
    KIV_ENFORCE(isExpected, Assertion, L"Unexpected undefined parameter for compressed audio data format.");
    setParameter(format, parameter.key, parameter.defaultValue, L"default compressed audio data format parameter");
}

void completeWithDefaults(IDataFormat& compressed)
{
    const UzoPtr<IAudioDataFormatEnumerator> enumerator = createEnumerator();
    UndefinedParameter parameter;
    QPResult result = QPError_None;
    while (QPSUCCEEDED(result = enumerator->GetNextUndefinedParameter(compressed, parameter)))
        setDefaultCDFParameterValue(compressed, parameter);
    KIV_ENFORCE(result == QPError_All_Parameters_Defined, InvalidFormat,
                L"Unexpected error received from QP while enumerating Audio CDF undefined parameters. "
                L"Compressed sound track info is not supported by Pellion.");
}

Format_ptr queryCompressedDF(const SoundTrackInfo& track)
{
    if (!isWrappedLayer2(track))
        return nullptr;

    Format_ptr format = createFormat(UzoCompID_CompressedAudioDataFormat, L"compressed", track);
    setParameter(*format, kAudioCompressionFamily, kAudioFamily_MPEG1, L"audio compression family");
    setParameter(*format, kAudioCompressionLayer, kAudioLayer_II, L"audio compression layer");
    setParameter(*format, kAudioSampleDepth, track.m_quantizationBits,
                 L"audio sample depth for compressed data format");

    KIV_ENFORCE(track.m_mpegAudioData && track.m_mpegAudioData->m_mpegAudioBitrate, InvalidFormat,
                L"MPEGAudioData with MPEG audio bitrate was expected in MPEG sound track info.");
    setParameter(*format, kAudioBitRate, *track.m_mpegAudioData->m_mpegAudioBitrate * 1000, L"audio bit rate");
    setParameter(*format, kBitRateType, kBitRate_Constant, L"audio bit rate type");
    completeWithDefaults(*format);
    return format;
}

Format_ptr queryUncompressedDF(const IDataFormat& compressed, const SoundTrackInfo& track, Direction direction)
{
    if (track.m_soundEssenceEncoding != SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED)
        return nullptr;

    Format_ptr format = createFormat(UzoCompID_UncompressedAudioDataFormat, L"uncompressed", track);
    KIV_ENFORCE(track.m_quantizationBits == pcmBits, NotImplemented,
                L"Current sample quantization bit size is not supported.");
    setParameter(*format, kComponentType, pcmBits, L"audio component type for uncompressed data format");

    UndefinedParameter parameter;
    const QPResult result = createEnumerator()->GetNextUndefinedParameter(compressed, *format, direction, parameter);
    KIV_ENFORCE(!QPSUCCEEDED(result), Assertion, L"Unexpected undefined parameter for uncompressed audio data format.");
    KIV_ENFORCE(result == QPError_All_Parameters_Defined, InvalidFormat,
                L"Unexpected error received from QP while enumerating Audio UDF undefined parameters. "
                L"Uncompressed sound track info is not supported by Pellion");
    return format;
}

std::list<std::uint32_t> channelIdentifiersOf(const SoundTrackInfo& compressed)
{
    if (!isWrappedLayer2(compressed) || compressed.m_channelsCount > 2)
        return {};
    if (compressed.m_channelsCount == 2)
        return {kFirstChannel, kSecondChannel};
    return {kFirstChannel};
}

class QPAudioDataFormatMapping final : public IQPAudioDataFormatMapping {
public:
    QPAudioDataFormatMapping(const SoundTrackInfo& compressed, const SoundTrackInfo& pcm, Direction direction)
        : m_compressedTrack(compressed.clone()), m_pcmTrack(pcm.clone()), m_direction(direction),
          m_uncompressedChannelIdentifiers(channelIdentifiersOf(compressed))
    {
        // The processors carry each channel in a track of its own, and the codec takes them together.
        m_pcmTrack->m_channelsCount = compressed.m_channelsCount;
    }

    bool isValid() const override
    {
        try {
            return !uncompressedDataFormat().isNull();
        } catch (const Exceptions::BaseException&) {
            return false;
        }
    }

    Format_ptr compressedDataFormat() const override
    {
        if (!m_compressedDataFormat)
            m_compressedDataFormat = queryCompressedDF(*m_compressedTrack);
        return m_compressedDataFormat;
    }

    Format_ptr uncompressedDataFormat() const override
    {
        if (!m_uncompressedDataFormat && compressedDataFormat())
            m_uncompressedDataFormat = queryUncompressedDF(*m_compressedDataFormat, *m_pcmTrack, m_direction);
        return m_uncompressedDataFormat;
    }

    const std::list<std::uint32_t>& uncompressedChannelIdentifiers() const override
    {
        return m_uncompressedChannelIdentifiers;
    }

private:
    const SoundTrackInfo_const_ptr m_compressedTrack;
    const SoundTrackInfo_ptr m_pcmTrack;
    const Direction m_direction;
    const std::list<std::uint32_t> m_uncompressedChannelIdentifiers;
    mutable Format_ptr m_compressedDataFormat;
    mutable Format_ptr m_uncompressedDataFormat;
};

} // namespace

QPAudioDataFormatManager& QPAudioDataFormatManager::instance()
{
    static QPAudioDataFormatManager manager;
    return manager;
}

QPSoundMapping_ptr QPAudioDataFormatManager::createDecodeMapping(const SoundTrackInfo& source,
                                                                 const SoundTrackInfo& target) const
{
    return std::make_unique<QPAudioDataFormatMapping>(source, target, Direction::Decode);
}

QPSoundMapping_ptr QPAudioDataFormatManager::createEncodeMapping(const SoundTrackInfo& source,
                                                                 const SoundTrackInfo& target) const
{
    return std::make_unique<QPAudioDataFormatMapping>(target, source, Direction::Encode);
}

} // namespace Vantrel::Processors
