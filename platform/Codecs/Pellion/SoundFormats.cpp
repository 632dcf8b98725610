/*
 * Recognises MPEG-1 Layer II sound formats, fills in their missing parameters and pairs them with
 * 16-bit PCM. `layer2FormatOf` does the checking for both uses. The enumerator keeps no state: its
 * answer depends only on what the given formats contain, so a caller sets the parameter it is
 * given and asks again until nothing is missing.
 */
#include "platform/Codecs/Pellion/SoundFormats.h"

#include "platform/Codecs/Pellion/Components.h"
#include "platform/Components/Component.h"

#include <algorithm>

namespace Pellion {
namespace {

using codecs::CodedSoundFormat;

// Maps rate codes to hertz. A code that is missing here, such as `kRate_96000`, makes the format
// unsupported.
constexpr std::pair<AudioSamplingRate, unsigned> layer2Rates[] = {{kRate_16000, 16000}, {kRate_22050, 22050},
                                                                  {kRate_24000, 24000}, {kRate_32000, 32000},
                                                                  {kRate_44100, 44100}, {kRate_48000, 48000}};

bool isLayer2BitRate(unsigned bitRate, unsigned samplingRate)
{
    constexpr unsigned atFullRates[] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    constexpr unsigned atHalfRates[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    // The rates below 32000 Hz have their own bit rates: 192 kbit/s is accepted at 48000 Hz but
    // not at 24000 Hz. Both lists must keep the same length, because this reference binds to
    // either array and so needs them to have one type.
    const auto& kilobits = samplingRate >= 32000 ? atFullRates : atHalfRates;
    return bitRate % 1000 == 0 && std::count(std::begin(kilobits), std::end(kilobits), bitRate / 1000) != 0;
}

std::optional<CodedSoundFormat> layer2FormatOf(const IDataFormat& compressed)
{
    const auto mode = parameterOf(compressed, kAudioCompressionMode);
    // An unset bit rate becomes 0, which is in neither list, so it is rejected below.
    const unsigned bitRate = parameterOf(compressed, kAudioBitRate).value_or(0);
    if (parameterOf(compressed, kAudioCompressionFamily) != kAudioFamily_MPEG1 ||
        parameterOf(compressed, kAudioCompressionLayer) != kAudioLayer_II ||
        (mode != kAudioMode_Mono && mode != kAudioMode_DualChannel))
        return std::nullopt;
    for (const auto& [code, hertz] : layer2Rates)
        if (parameterOf(compressed, kAudioSamplingRate) == code && isLayer2BitRate(bitRate, hertz))
            return CodedSoundFormat{codecs::SoundCodec::Layer2, mode == kAudioMode_Mono ? 1u : 2u, hertz, bitRate};
    return std::nullopt;
}

class AudioDataFormatEnumerator : public Jovix::Uzo::Implements<IAudioDataFormatEnumerator> {
public:
    QPResult GetNextUndefinedParameter(const IDataFormat& compressed, UndefinedParameter& parameter) const override
    {
        const auto format = layer2FormatOf(compressed);
        if (!format)
            return QPError_Unsupported_Format;
        // Rounds the frame size up to whole bytes. At 192000 bit/s and 44100 Hz, 144 * 192000 /
        // 44100 is about 626.9 and gives 627; at 48000 Hz it is exactly 576. The largest product,
        // 144 * 384000, fits easily in 32 bits.
        const unsigned paddedSize =
            (samplesPerLayer2Frame / 8 * format->bitRate + format->samplingRate - 1) / format->samplingRate;
        const UndefinedParameter defaults[] = {{kMPEGAudioEmphasis, 0},
                                               {kPsychoAcousticModel, 1},
                                               {kCompressedFrameSizeInBytes, paddedSize},
                                               {kNumSamplesPerFramePerChannel, samplesPerLayer2Frame}};
        for (const UndefinedParameter& candidate : defaults) {
            // Only the presence of a parameter is tested. A value that is already set is not
            // compared with the default.
            if (!parameterOf(compressed, candidate.key)) {
                parameter = candidate;
                return QPError_None;
            }
        }
        return QPError_All_Parameters_Defined;
    }

    QPResult GetNextUndefinedParameter(const IDataFormat& compressed, const IDataFormat& uncompressed, Direction,
                                       UndefinedParameter&) const override
    {
        // A pair is either complete or unsupported. This overload never names a parameter, and the
        // direction makes no difference.
        return codedSoundOf(compressed, uncompressed) ? QPError_All_Parameters_Defined : QPError_Unsupported_Format;
    }
};

} // namespace

std::optional<CodedSoundFormat> codedSoundOf(const IDataFormat& compressed, const IDataFormat& uncompressed)
{
    // Two unset values compare equal and pass this loop, but `layer2FormatOf` then rejects the
    // format for lacking a mode or rate.
    for (const Key key : {kAudioCompressionMode, kAudioSamplingRate})
        if (parameterOf(compressed, key) != parameterOf(uncompressed, key))
            return std::nullopt;
    // For uncompressed sound the component type is the bit count itself, so this compares with the
    // number 16.
    return parameterOf(uncompressed, kComponentType) == 16u ? layer2FormatOf(compressed) : std::nullopt;
}

UzoPtr<IAudioDataFormatEnumerator> createAudioDataFormatEnumerator()
{
    return Jovix::Uzo::makeComponent<AudioDataFormatEnumerator>();
}

} // namespace Pellion
