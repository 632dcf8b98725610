/*
 * Tests the Pellion components by coding pictures and sound and comparing the result with the
 * source. A format object is made for each side, a Coding joins the two through a channel, and
 * buffers are attached to its descriptors before each call. The order of the two formats decides
 * whether the channel encodes or decodes. Pictures go through encode() and decode() and are
 * compared by PSNR; MPEG-1 Layer II sound is checked against ffmpeg in both directions by the
 * strength of its tones.
 */
#include "platform/Codecs/Pellion/Components.h"
#include "tests/platform/Codecs/Harness.h"
#include "tests/platform/Codecs/Tones.h"
#include "tests/platform/Pixels/TestPictures.h"

#include <gtest/gtest.h>

using namespace CodecHarness;
using namespace Pellion;
using namespace TestPictures;

namespace {

// Reads a parameter and records a test failure if that does not succeed, but still returns, so
// callers go on with the value as it stands.
template <class Component>
std::uint32_t valueOf(const Component& component, Key key)
{
    std::uint32_t value = 0;
    EXPECT_EQ(component.GetParameter(key, value), QPError_None) << key;
    return value;
}

/// A channel with its two descriptors.
struct Coding {
    UzoPtr<IChannel> channel = create<IChannel>(VornCompID_Channel);
    UzoPtr<IBufferDescriptor> input = create<IBufferDescriptor>(VornCompID_BufferDescriptor);
    UzoPtr<IBufferDescriptor> output = create<IBufferDescriptor>(VornCompID_BufferDescriptor);

    Coding(const IDataFormat& from, const IDataFormat& to)
    {
        EXPECT_EQ(channel->SetDataFormats(from, to), QPError_None);
        EXPECT_EQ(channel->SetParameter(kNumThreads, 2), QPError_None);
    }
};

/// The compressed format of an identifier and the first uncompressed format that goes with it.
struct PictureFormats {
    UzoPtr<IDataFormat> compressed;
    UzoPtr<IDataFormat> uncompressed = create<IDataFormat>(VornCompID_UncompressedDataFormat);

    // The compressed format must be found first, since the uncompressed one is derived from it.
    PictureFormats(std::uint32_t vcid, SignalStandard standard)
    {
        const auto enumerator = create<IDataFormatEnumerator>(VornCompID_DataFormatEnumerator);
        EXPECT_EQ(enumerator->FindCompressedFormat(vcid, standard, compressed), QPError_None);
        EXPECT_EQ(enumerator->GetNextSourceFormat(*compressed, *uncompressed), QPError_None);
    }

    Pixels::BufferFormat buffer() const
    {
        const std::uint32_t fields = valueOf(*uncompressed, kBufferFieldOrder);
        const auto scan = fields == kFields_SeparateUpper   ? Pixels::Scan::TopFieldFirst
                          : fields == kFields_SeparateLower ? Pixels::Scan::BottomFieldFirst
                                                            : Pixels::Scan::Progressive;
        // Decides between 10-bit and 8-bit samples; the component order is UYVY in both cases.
        const bool deep = valueOf(*uncompressed, kComponentType) == kComponent_10_6;
        return {{Pixels::Order::Uyvy, deep ? Pixels::SampleType::High10 : Pixels::SampleType::Byte},
                valueOf(*compressed, kStoredWidth),
                valueOf(*compressed, kStoredHeight) * (scan == Pixels::Scan::Progressive ? 1 : 2),
                scan,
                true};
    }
};

Units encode(const PictureFormats& formats, const Units& pictures)
{
    const Coding coding(*formats.uncompressed, *formats.compressed);
    const bool longGop = valueOf(*formats.compressed, kGOPLength) != 0;
    // One call may return several units for a long GOP, so there is room for four of the largest.
    std::string bytes(valueOf(*formats.compressed, kMaxCompressedFrameSize) * (longGop ? 4 : 1), '\0');
    std::array<std::uint8_t, 1680> frameList;
    // Attached once for all calls, which is why the units are copied out after each call, before
    // the next one writes.
    coding.output->AttachBuffer(bytes.data(), bytes.size());
    coding.output->SetFrameInfo(frameList);

    Units units;
    // Cuts the output of one call into units. The frame list names where each unit starts, and the
    // total size closes the last one: offsets 0 and 500 with a total of 900 give 500 and 400
    // bytes. A call without output leaves just the total in the list and adds nothing.
    const auto collect = [&](QPResult result) {
        EXPECT_EQ(result, QPError_None);
        const auto description = create<ISampleDescription>(UzoCompID_SampleDescription);
        description->SetData(frameList);
        std::vector<std::uint32_t> offsets;
        while (QPSUCCEEDED(description->NextEntry()))
            for (std::uint32_t tag, value; QPSUCCEEDED(description->NextTag(tag, value));)
                if (tag == kTag_ByteOffset)
                    offsets.push_back(value);
        // The starts found in the list have to agree with the count that the descriptor reports.
        EXPECT_EQ(offsets.size(), valueOf(*coding.output, kNumFrameInfo));
        offsets.push_back(valueOf(*coding.output, kTotalSize));
        for (std::size_t i = 0; i + 1 < offsets.size(); ++i)
            units.push_back(bytes.substr(offsets[i], offsets[i + 1] - offsets[i]));
    };
    for (const std::string& picture : pictures) {
        coding.input->AttachBuffer(picture.data(), picture.size());
        collect(longGop ? coding.channel->ExecuteStream(*coding.input, *coding.output)
                        : coding.channel->Execute(*coding.input, *coding.output));
    }
    // A long GOP encoder can hold pictures back until it has seen later ones, so the rest comes
    // with the flush.
    if (longGop)
        collect(coding.channel->Flush(coding.output.inArg()));
    return units;
}

Units decode(const PictureFormats& formats, Units units)
{
    const Coding coding(*formats.compressed, *formats.uncompressed);
    const std::size_t count = units.size();
    // Appends as many empty units as there are real ones. They drain the decoder, which may give
    // its pictures later than their units: 6 units allow up to 12 calls, and the loop stops at the
    // sixth picture.
    units.resize(2 * count);
    Units pictures;
    for (std::size_t i = 0; i < units.size() && pictures.size() < count; ++i) {
        std::string picture(formats.buffer().size(), '\0');
        coding.input->AttachBuffer(units[i].data(), units[i].size());
        coding.output->AttachBuffer(picture.data(), picture.size());
        EXPECT_EQ(coding.channel->ExecuteStream(*coding.input, *coding.output), QPError_None);
        coding.output->Reset();
        // A call that merely takes data in completes no picture, so its buffer is dropped.
        if (valueOf(*coding.output, kBufferStatus) == kStatus_Complete)
            pictures.push_back(picture);
    }
    return pictures;
}

TEST(Pellion, CodesPicturesOfEveryFamilyBothWays)
{
    const struct {
        std::uint32_t vcid;
        SignalStandard standard;
        // Two pictures unless the row says otherwise; the last row asks for 6.
        unsigned frames = 2;
    } cases[] = {{140, kSignal_480i}, {2403, kSignal_720p}, {78, kSignal_480i},
                 {160, kSignal_576i}, {3400, kSignal_720p}, {4086, kSignal_720p, 6}};
    for (const auto& row : cases) {
        const PictureFormats formats(row.vcid, row.standard);
        Units pictures;
        for (unsigned number = 0; number < row.frames; ++number)
            pictures.push_back(numbered(formats.buffer(), number));
        const Units decoded = decode(formats, encode(formats, pictures));
        // Stops here on a wrong count, since the loop below indexes by the expected number.
        ASSERT_EQ(decoded.size(), row.frames) << row.vcid;
        for (unsigned i = 0; i < row.frames; ++i)
            EXPECT_GT(psnr(decoded[i], pictures[i], formats.buffer().layout), 38) << row.vcid << " frame " << i;
    }
}

TEST(Pellion, DescribesFormatsAndReportsWhatItCannotDo)
{
    const PictureFormats d10(160, kSignal_480i);
    // Both heights are for one field, as the layout has separate fields. The stored height exceeds
    // the displayed one by 256 - 243 = 13 lines.
    EXPECT_EQ(valueOf(*d10.compressed, kStoredHeight), 256u);
    EXPECT_EQ(valueOf(*d10.compressed, kDisplayHeight), 243u);
    EXPECT_EQ(valueOf(*d10.compressed, kFrameLayout), kLayout_SeparateFields);

    const auto enumerator = create<IDataFormatEnumerator>(VornCompID_DataFormatEnumerator);
    UzoPtr<IDataFormat> found;
    EXPECT_EQ(enumerator->FindCompressedFormat(1235, kSignal_1080p, found), QPError_Not_Found);
    ASSERT_EQ(enumerator->FindCompressedFormat(4022, kSignal_576i, found), QPError_None);
    // A compressed format can be known without having an uncompressed partner. The enumerator
    // writes into a clone, so that `d10` stays intact for the steps below.
    EXPECT_EQ(enumerator->GetNextSourceFormat(*found, *d10.uncompressed->Clone()), QPError_End_Of_Iteration);

    const std::string unit = encode(d10, {numbered(d10.buffer(), 0)}).at(0);
    const Coding coding(*d10.compressed, *d10.uncompressed);
    std::string picture(d10.buffer().size(), '\0');
    coding.input->AttachBuffer(unit.data(), unit.size());
    // One byte short of a picture, which must be refused as a size error and not as a codec error.
    coding.output->AttachBuffer(picture.data(), picture.size() - 1);
    EXPECT_EQ(coding.channel->Execute(*coding.input, *coding.output), QPError_Buffer_Too_Small);
    // Cuts the unit off after 1000 bytes. The output has its full size again, so the input alone
    // is at fault.
    coding.input->AttachBuffer(unit.data(), 1000);
    coding.output->AttachBuffer(picture.data(), picture.size());
    EXPECT_EQ(coding.channel->Execute(*coding.input, *coding.output), QPError_Codec);
}

struct SoundFormats {
    UzoPtr<IDataFormat> compressed = create<IDataFormat>(UzoCompID_CompressedAudioDataFormat);
    UzoPtr<IDataFormat> pcm = create<IDataFormat>(UzoCompID_UncompressedAudioDataFormat);
    // The code that ended the loop in the constructor: QPError_All_Parameters_Defined if the
    // format is complete, else the reason why it cannot be.
    QPResult result = QPError_None;

    SoundFormats(AudioCompressionMode mode, AudioSamplingRate rate, std::uint32_t bitRate)
    {
        // The list holds copies of the pointers, which refer to the same two objects, so both
        // formats get the settings.
        for (const auto& format : {compressed, pcm}) {
            format->SetParameter(kAudioCompressionMode, mode);
            format->SetParameter(kAudioSamplingRate, rate);
        }
        pcm->SetParameter(kComponentType, 16);
        compressed->SetParameter(kAudioCompressionFamily, kAudioFamily_MPEG1);
        compressed->SetParameter(kAudioCompressionLayer, kAudioLayer_II);
        compressed->SetParameter(kAudioBitRate, bitRate);
        const auto enumerator = create<IAudioDataFormatEnumerator>(UzoCompID_AudioDataFormatEnumerator);
        // Fills in the defaults one at a time, as each may decide what is asked next. The loop
        // ends with the first code that is not a success, and that includes the one for a
        // completed format.
        for (UndefinedParameter next; QPSUCCEEDED(result = enumerator->GetNextUndefinedParameter(*compressed, next));)
            compressed->SetParameter(next.key, next.defaultValue);
    }
};

TEST(Pellion, EncodesLayerTwoFrameByFrame)
{
    // Layer II has neither a sampling rate of 96 kHz nor a bit rate of 100 kbit/s.
    EXPECT_EQ(SoundFormats(kAudioMode_Mono, kRate_96000, 96'000).result, QPError_Unsupported_Format);
    EXPECT_EQ(SoundFormats(kAudioMode_Mono, kRate_48000, 100'000).result, QPError_Unsupported_Format);
    const SoundFormats formats(kAudioMode_Mono, kRate_44100, 96'000);
    ASSERT_EQ(formats.result, QPError_All_Parameters_Defined);
    // 144 * 96000 / 44100 is about 313.5, so frames take 313 or 314 bytes and the larger size is
    // reported.
    ASSERT_EQ(valueOf(*formats.compressed, kCompressedFrameSizeInBytes), 314u);

    const Coding coding(*formats.pcm, *formats.compressed);
    // A frame covers 1152 samples of 2 bytes, which makes 2304 bytes for one channel and ten
    // frames in all.
    Units input = split(tones(1, 10 * 1152, 44100), 2304);
    input.insert(input.begin() + 5, ""); // Draining in mid-stream changes nothing.
    std::string stream;
    for (const std::string& samples : input) {
        std::string frame(314, '\0');
        coding.input->AttachChannelBuffer(samples.data(), samples.size(), kFirstChannel);
        coding.output->AttachBuffer(frame.data(), frame.size());
        ASSERT_EQ(coding.channel->Execute(*coding.input, *coding.output), QPError_None);
        // Compares two conditions: input with samples must give a whole frame, and the empty input
        // must not.
        EXPECT_EQ(valueOf(*coding.output, kTotalSize) >= 313, !samples.empty());
        // Frames vary by a byte, so only the reported size is taken; a padding zero would
        // otherwise end up in the stream.
        stream += frame.substr(0, valueOf(*coding.output, kTotalSize));
    }
    EXPECT_NEAR(weakestTone(throughFfmpeg("-f mp3", stream, "-f s16le"), 1, 44100), 1, 0.05);
}

TEST(Pellion, DecodesLayerTwoIntoOneBufferForEachChannel)
{
    const SoundFormats formats(kAudioMode_DualChannel, kRate_48000, 192'000);
    const Coding coding(*formats.compressed, *formats.pcm);
    std::string pcm, left(2304, '\0'), right(2304, '\0');
    // 144 * 192000 / 48000 is exactly 576, so the frames are all alike and can be cut at a fixed
    // size.
    for (const std::string& frame :
         split(throughFfmpeg("-f s16le -ar 48000 -ac 2", tones(2, 11520, 48000), "-b:a 192k -f mp2"), 576)) {
        coding.input->AttachBuffer(frame.data(), frame.size());
        coding.output->AttachChannelBuffer(left.data(), left.size(), kFirstChannel);
        coding.output->AttachChannelBuffer(right.data(), right.size(), kSecondChannel);
        ASSERT_EQ(coding.channel->Preset(*coding.input, *formats.compressed), QPError_None);
        ASSERT_EQ(coding.channel->Execute(*coding.input, *coding.output), QPError_None);
        EXPECT_EQ(valueOf(*coding.input, kTotalSize), 576u);
        // The size is that of one channel, 1152 samples of 2 bytes, and not the sum of both.
        EXPECT_EQ(valueOf(*coding.output, kTotalSize), 2304u);
        // Interleaves the channels again, one 16-bit sample from each in turn, for the check of
        // the tones.
        for (std::size_t at = 0; at < left.size(); at += 2)
            pcm += left.substr(at, 2) + right.substr(at, 2);
    }
    EXPECT_NEAR(weakestTone(pcm, 2, 48000), 1, 0.05);

    // Text without the sync word of a frame must end in a codec error, even after good frames.
    coding.input->AttachBuffer("no frame at all", 15);
    EXPECT_EQ(coding.channel->Execute(*coding.input, *coding.output), QPError_Codec);
}

} // namespace
