/*
 * Checks how sound and ancillary-data streams are cut into edit units, and how the sound elements
 * of D-10 files are built, split and rewrapped. Expected results come from ffmpeg, or from seeded
 * random samples whose words the tests work out themselves. A test usually wraps bytes with
 * sourceOf, hands them to an analyzer or to S331MMux, drains it with allUnits or by reading until
 * endOfStream, and compares the bytes, sizes and durations. Demultiplexer gathers split sound by
 * channel, and splitAndMade chains it to S331MMux to give the reference that S331MRewrap has to
 * match. The last test feeds damaged bytes to the parsers and accepts either a result or one of
 * the library's own exceptions.
 */
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Sound/AACEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/PCMToWave.h"
#include "platform/MXF/Essence/Sound/S331MDemux.h"
#include "platform/MXF/Essence/Sound/S331MMux.h"
#include "platform/MXF/Essence/Sound/S331MRewrap.h"
#include "platform/MXF/Essence/Sound/WaveEssenceAnalyzer.h"
#include "platform/MXF/KLV/Encoding.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Exceptions.h"
#include "tests/platform/MXF/Essence/EncodedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <random>

namespace MXF::SDK::GenericContainer {
namespace {

using namespace Essence::Converters;
using namespace Metadata::Structural;
using namespace TestSupport;
using namespace std::string_literals;
using namespace std::string_view_literals;
using Templates::Rational32;
using Templates::Rational64;
using Sizes = std::vector<std::string>;

// At 48000 Hz one unit lasts 1601.6 samples, so units hold 1602 or 1601 and the count comes out
// whole after five: 1602 + 1601 + 1602 + 1601 + 1602 = 8008.
constexpr Rational32 rate525(30000, 1001);

/// Five frames at 30000/1001 are 8008 samples.
std::string tones(int samplingRate, int samples)
{
    // The two expressions parted by the bar are the left and right channels. They differ in pitch
    // and level, so swapped or mixed channels show up in a comparison. Trimming by sample count
    // instead of by time keeps the length exact, and the trailing space lets callers append codec
    // options.
    return "-f lavfi -i 'aevalsrc=sin(t*2500)/2|sin(t*4100)/3:s=" + std::to_string(samplingRate) +
           ",atrim=end_sample=" + std::to_string(samples) + "' ";
}

TEST(WaveAnalyzer, CutsAnExtensibleFileInTheFiveFrameCadence)
{
    // 8108 samples are one five-unit cadence of 8008 and 100 more. With 6 bytes for a stereo
    // 24-bit sample the units are 1602 * 6 = 9612 and 1601 * 6 = 9606 bytes, and the short last
    // one is 600.
    const std::string file = readFile(cachedFixture("analyser-24.wav", "ffmpeg -v error -y " + tones(48000, 8108) +
                                                                           "-c:a pcm_s24le -write_bext 1 \"$OUT\""));
    // A further chunk follows the samples, so the analyzer has to stop where the data chunk ends
    // instead of at the end of the source. The s suffix keeps the zero bytes in the literal.
    Wave::WaveEssenceAnalyzer analyzer(sourceOf(file + "LIST\0\0\0\0"s, 1000));
    analyzer.wrapInAES3(true);
    analyzer.editRate(rate525);
    Metadata::PartitionMetadata metadata;
    const auto& descriptor = dynamic_cast<AES3AudioEssenceDescriptor&>(*analyzer.setMetadata(metadata, nullptr, 0, 1));
    const std::vector<EditUnit> units = allUnits(analyzer);
    // The descriptor is updated after the units are drained, because the container duration
    // checked below counts the six units that were cut, the short one included.
    analyzer.updateDescriptor();

    EXPECT_EQ(sizesOf(units), (Sizes{"9612", "9606", "9612", "9606", "9612", "600"}));
    // The samples are the tail of the file as ffmpeg wrote it, so this equality fails if any
    // header byte or any of the appended chunk gets into a unit.
    EXPECT_TRUE(bytesOf(units) == file.substr(file.size() - 8108 * 6));
    // The short last unit counts with its true length: the sum is 8108 samples, not six whole
    // units.
    EXPECT_EQ(analyzer.deliveredDuration(), Rational64(8108, 48000));
    EXPECT_FALSE(analyzer.isCBE());
    // The two arguments come back in the last four bytes of the key, 16 04 03 02: the 4 in the
    // second of them and the 2 in the fourth.
    EXPECT_EQ(analyzer.elementKey(4, 2), "060e2b34.01020101.0d010301.16040302"_ul);
    EXPECT_EQ(descriptor.containerDuration(), 6);
    EXPECT_EQ(descriptor.quantizationBits(), 24u);
    EXPECT_EQ(descriptor.avgBps(), 288000u);
}

TEST(WaveAnalyzer, GroupsSamplesForClipWrapping)
{
    // PCMToWave puts a wave header before bare samples, so the wave analyzer can be tested without
    // a file. At 16 bits mono a sample is 2 bytes, which makes the 4000 bytes 2000 samples.
    const PCMToWave::WaveHeaderStructure header{.bitsPerSample = 16, .numberOfChannels = 1, .samplesPerSecond = 48000};
    Wave::WaveEssenceAnalyzer analyzer(std::make_shared<PCMToWave>(sourceOf(std::string(4000, 'x')), header));
    analyzer.wrappingScheme(Wrapping::Clip);
    analyzer.editRate(48000);
    // At an edit rate of 48000 a unit is a single sample, and grouping hands out 1920 of them at
    // once: 3840 bytes, then the remaining 80 samples as 160 bytes. The duration still counts 2000
    // single-sample units.
    analyzer.groupEditUnits(1920);
    EXPECT_EQ(sizesOf(allUnits(analyzer)), (Sizes{"3840", "160"}));
    EXPECT_EQ(analyzer.duration(), Rational32(2000, 48000));
    EXPECT_EQ(analyzer.universalLabel(), "060e2b34.04010101.0d010301.02060200"_ul);
}

TEST(WaveAnalyzer, CutsToTheEditRateSetAfterItsBoundWasAskedAtAnother)
{
    const PCMToWave::WaveHeaderStructure header{.bitsPerSample = 16, .numberOfChannels = 1, .samplesPerSecond = 48000};
    Wave::WaveEssenceAnalyzer analyzer(std::make_shared<PCMToWave>(sourceOf(std::string(2 * 3203, 'x')), header));
    analyzer.editRate(25);
    // Preloading and asking for the bound at 25 gives the analyzer a chance to settle on 1920
    // samples, or 3840 bytes. The later change of rate has to replace that bound with 1602
    // samples, or 3204 bytes, and the cutting has to follow it.
    ASSERT_TRUE(analyzer.preload());
    EXPECT_EQ(analyzer.boundedEditUnitSize(), 3840u);
    analyzer.editRate(rate525);
    EXPECT_EQ(analyzer.boundedEditUnitSize(), 3204u);
    EXPECT_EQ(sizesOf(allUnits(analyzer)), (Sizes{"3204", "3202"}));
    // Two units last as long as 3203.2 samples, while the source holds 3203. Since both units are
    // full by the cadence, the duration is two exact units and not 3203/48000.
    EXPECT_EQ(analyzer.deliveredDuration(), Rational64(2) * rate525.denominator() / rate525.numerator());
}

/// Sound whose frames began elsewhere in the five-frame cadence may hold a sample more than the cadence gives its
/// frames: it begins before the exact end of the last, as the sound of a cut from a fifth frame does, and a unit of
/// it alone would make the file a frame longer. A sample that begins where a unit does starts that unit.
TEST(WaveAnalyzer, EndsWithTheLastUnitThatASampleBeginsIn)
{
    // Seven units at 30000/1001 end at sample 11211.2. With 11212 samples the last one, number
    // 11211 counted from 0, begins before that end and is left out of the units. With 11213 the
    // next begins after it, so an eighth unit opens and takes both, 4 bytes. At 10 units a second
    // ten units end exactly at 48000, so sample 48000 begins on the boundary and makes a unit of 2
    // bytes.
    const struct {
        Rational32 rate;
        int samples;
        Sizes sizes;
    } cases[] = {
        {rate525, 11212, {"3204", "3202", "3204", "3202", "3204", "3204", "3202"}},
        {rate525, 11213, {"3204", "3202", "3204", "3202", "3204", "3204", "3202", "4"}},
        {10, 48001, {"9600", "9600", "9600", "9600", "9600", "9600", "9600", "9600", "9600", "9600", "2"}},
    };
    const PCMToWave::WaveHeaderStructure header{.bitsPerSample = 16, .numberOfChannels = 1, .samplesPerSecond = 48000};
    for (const auto& [rate, samples, sizes] : cases) {
        SCOPED_TRACE(samples);
        Wave::WaveEssenceAnalyzer analyzer(
            std::make_shared<PCMToWave>(sourceOf(std::string(2 * samples, 'x')), header));
        analyzer.editRate(rate);
        EXPECT_EQ(sizesOf(allUnits(analyzer)), sizes);
    }
}

TEST(WaveHeader, IsReadByFfmpegAndByTheReaderWithoutTouchingTheSamples)
{
    const EncodedStream pcm("stereo.wav", tones(48000, 8008) + "-c:a pcm_s16le");
    const auto samples = sourceOf(pcm.bytes);
    // The first read returns the header by itself. The offset checked next shows that making it
    // takes nothing from the sample source, so the header can be put before the same bytes later.
    const std::string header = textOf(PCMToWave(samples, {16, 2, 4, 48000, 192000}).read(0));
    EXPECT_EQ(samples->absoluteOffset(), 0u);

    const TempDirectory folder;
    writeFile(folder.file("made.wav"), header + pcm.bytes);
    EXPECT_TRUE(outputOf("ffmpeg -v error -i " + folder.file("made.wav") + " -ar 48000 -ac 2 -f s16le -") == pcm.bytes);

    // The chunk declares 3 bytes but takes 4, since RIFF pads chunks to an even length. It is
    // inserted at 36, after the 12-byte RIFF header and the 24-byte format chunk, so a reader that
    // forgot the pad byte would look for the data chunk one byte early.
    const std::string oddChunk = "JUNK\3\0\0\0abc\0"s;
    const auto file = sourceOf(header.substr(0, 36) + oddChunk + header.substr(36) + pcm.bytes);
    Essence::Wave::WaveReader reader(file);
    ASSERT_EQ(reader.nextChunk(), Essence::Wave::WaveReader::ChunkKind::Data);
    // Finding the data chunk leaves the source exactly at the first sample. The remaining length
    // is the 0xFFFFFFFF that the made header declares, not the number of bytes that follow.
    EXPECT_EQ(file->absoluteOffset(), header.size() + oddChunk.size());
    EXPECT_EQ(reader.remainingData(), 0xFFFFFFFF);

    std::string floats = header;
    // Byte 20 is the low byte of the format tag in the format chunk, and 3 stands for
    // floating-point samples. Both this header and one that breaks off inside the format chunk are
    // refused by a false return, not by an exception.
    floats[20] = 3;
    EXPECT_FALSE(Essence::Wave::WaveReader(sourceOf(floats)).preload());
    EXPECT_FALSE(Essence::Wave::WaveReader(sourceOf(header.substr(0, 30))).preload());
}

/// The sound elements of a D-10 file that ffmpeg has written.
std::vector<std::string> d10SoundElements(const std::string& codec)
{
    // 0.16 s of picture gives five frames, which the 8008 samples fill exactly, so the file has
    // five sound elements of 1602 and 1601 samples. The codec is part of the fixture's name, so
    // the 16-bit and 24-bit files don't replace each other.
    const std::string file = readFile(cachedFixture(
        "analyser-d10-" + codec + ".mxf",
        "ffmpeg -v error -y -f lavfi -i color=s=720x512:r=30000/1001:d=0.16 " + tones(48000, 8008) + "-c:a " + codec +
            " -c:v mpeg2video -threads 2 -pix_fmt yuv422p -g 1 -flags +ildct+low_delay -b:v 30M -minrate 30M -maxrate 30M "
            "-bufsize 1001000 -rc_init_occupancy 1001000 -f mxf_d10 \"$OUT\""));
    // The source is given a pointer into file, so the string has to outlive the reader. The
    // elements are copied out as strings and can be returned.
    DataIO::Memory::MemoryDataSource source(file.data(), file.size());
    KLV::Reader reader(source);
    std::vector<std::string> elements;
    while (const std::optional<KLV::Packet> packet = reader.nextKLV()) {
        if (packet->key() == "060e2b34.01020101.0d010301.06011000"_ul)
            elements.push_back(textOf(packet->value().readSlice()));
    }
    return elements;
}

struct Demultiplexer : S331MDemux {
    // Samples are appended, so several elements given to one instance join into continuous sound.
    // A channel gets an entry in the map when samples for it arrive, which lets tests count the
    // channels that were delivered.
    void handleSamples(std::uint8_t channel, DataIO::Slice samples) override { channels[channel] += textOf(samples); }
    std::map<int, std::string> channels;
};

TEST(AES3Elements, AreMadeAndSplitAsByFfmpeg)
{
    for (const std::uint16_t bits : {16, 24}) {
        const std::string codec = "pcm_s" + std::to_string(bits) + "le";
        const std::vector<std::string> elements = d10SoundElements(codec);
        ASSERT_EQ(elements.size(), 5u);
        // ffmpeg picks one channel out of the same tones as a mono stream, which is independent
        // proof of what the split has to give and the input for making the elements again.
        const auto channel = [&](const std::string& index) {
            return EncodedStream(codec + index + ".wav",
                                 tones(48000, 8008) + "-af 'pan=mono|c0=c" + index + "' -c:a " + codec)
                .bytes;
        };

        Demultiplexer demultiplexer;
        demultiplexer.forceBitsPerSample(bits);
        for (const std::string& element : elements)
            demultiplexer.handleData(sliceOf(element).bytes());
        EXPECT_TRUE(demultiplexer.channels == (std::map<int, std::string>{{0, channel("0")}, {1, channel("1")}}));

        auto multiplexer = std::make_shared<S331MMux>(rate525);
        AES3::AES3EssenceAnalyzer analyzer(multiplexer, AES3::AES3EssenceAnalyzer::S356MConstraints::Rate30);
        // The streams join the multiplexer after the analyzer was built around it but before the
        // first unit is drawn. Their order sets the channel numbers, so adding them the other way
        // round would no longer match ffmpeg's elements.
        for (const char* index : {"0", "1"})
            multiplexer->addPCMStream(sourceOf(channel(index), 999), bits, bits, 1, 48000, bits / 8);
        const std::vector<EditUnit> units = allUnits(analyzer);
        ASSERT_EQ(units.size(), 5u);
        for (std::size_t i = 0; i < units.size(); ++i)
            EXPECT_TRUE(textOf(units[i].chain) == elements[i]) << bits << " bits, element " << i;
        EXPECT_EQ(analyzer.universalLabel(), "060e2b34.04010101.0d010301.02010601"_ul);
    }
}

TEST(AES3Elements, ShortStreamsArePaddedAndBadElementsRefused)
{
    S331MMux multiplexer(25);
    // A single 24-bit sample, 0x030201 in little-endian order, is far less than the 1920 that an
    // element holds at 25 units a second. The multiplexer fills the rest with silence and then
    // reports its end.
    multiplexer.addPCMStream(sourceOf("\1\2\3"), 24, 24, 1, 48000, 3);
    // One channel is taken already, so eight more would exceed the eight that an element carries.
    // The stream after it is refused for its rate of 44100.
    EXPECT_THROW(multiplexer.addPCMStream(sourceOf(""), 16, 16, 8, 48000, 16), Exceptions::InvalidFormat);
    EXPECT_THROW(multiplexer.addPCMStream(sourceOf(""), 16, 16, 1, 44100, 2), Exceptions::InvalidFormat);
    const DataIO::Slice element = multiplexer.read(0);
    EXPECT_TRUE(multiplexer.endOfStream());

    Demultiplexer demultiplexer;
    // The element marks one channel valid. Ignoring the flags makes the split deliver all eight,
    // as the count below expects.
    demultiplexer.ignoreValidChannelFlag(true);
    demultiplexer.forceBitsPerSample(16);
    // Cutting 0x030201 to 16 bits would lose its low byte 01, which is refused until downQuantize
    // allows it.
    EXPECT_THROW(demultiplexer.handleData(element.bytes()), Exceptions::InvalidFormat);
    demultiplexer.downQuantize(true);
    demultiplexer.handleData(element.bytes());
    EXPECT_EQ(demultiplexer.channels.size(), 8u);
    // The upper two bytes of the one sample remain, followed by 1919 silent samples. The exact
    // comparison also shows that the refused call delivered nothing for channel 0, since this map
    // keeps whatever arrives.
    EXPECT_TRUE(demultiplexer.channels[0] == "\2\3" + std::string(1919 * 2, '\0'));
    EXPECT_THROW(demultiplexer.handleData(element.bytes().first(100)), Exceptions::InvalidLength);
}

TEST(AES3Elements, CarryEveryStoredWidthAndLayoutWordForWord)
{
    struct Stream {
        std::uint16_t bits;
        std::uint16_t channels;
        std::size_t samples; ///< Fewer than the three elements hold end early.
    };
    // Seven channels of eight, one stream ending inside the second element and one inside the first.
    const Stream streams[] = {{24, 2, 4805}, {32, 1, 4805}, {16, 3, 2500}, {16, 1, 1000}};
    // The three elements hold 4805 samples together, the length of the two longest streams. The
    // stream of 2500 ends 898 samples into the second element, and the one of 1000 within the
    // first.
    constexpr std::uint16_t elementSamples[] = {1602, 1601, 1602};

    // A fixed seed gives the same bytes in every run, so a failing sample can be found again.
    std::mt19937 random(35);
    std::vector<std::string> pcm;
    auto multiplexer = std::make_shared<S331MMux>(rate525);
    for (const Stream& stream : streams) {
        std::string bytes(stream.samples * stream.channels * stream.bits / 8, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        // The stored width and the width of the sound are separate arguments. A word has room for
        // 24 bits of sound, so a 32-bit sample is declared as 24 and its lowest byte is dropped.
        // The last argument is the size of one sample across the channels of the stream.
        multiplexer->addPCMStream(sourceOf(bytes, 777), stream.bits, std::min<std::uint16_t>(stream.bits, 24),
                                  stream.channels, 48000, stream.channels * stream.bits / 8);
        pcm.push_back(std::move(bytes));
    }

    std::size_t firstSample = 0;
    for (std::size_t index = 0; index < std::size(elementSamples); ++index) {
        // The requested size is far larger than an element, yet one read has to return exactly one
        // element.
        const std::string element = textOf(multiplexer->read(1 << 20));
        const std::size_t samples = elementSamples[index];
        ASSERT_EQ(element.size(), 4 + samples * 32) << "element " << index;
        // The header holds the place in the five-element sequence counted from 1, the sample count
        // with its low byte first, and one valid bit for each channel used: 0x7F for seven.
        const std::string header{static_cast<char>(index + 1), static_cast<char>(samples & 0xFF),
                                 static_cast<char>(samples >> 8), 0x7F};
        EXPECT_EQ(element.substr(0, 4), header);
        for (std::size_t sample = 0; sample < samples; ++sample) {
            unsigned channel = 0;
            for (std::size_t s = 0; s < std::size(streams); ++s) {
                const std::size_t size = streams[s].bits / 8;
                for (unsigned c = 0; c < streams[s].channels; ++c, ++channel) {
                    std::uint32_t sound = 0;
                    if (firstSample + sample < streams[s].samples) {
                        // The pointer is set just past the sample, so bytes[-1] is its most
                        // significant byte whatever the width. A 16-bit sample gets a zero low
                        // byte, and the fourth byte back of a 32-bit one is not read. Past the end
                        // of a stream the sound stays 0.
                        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm[s].data()) +
                                            ((firstSample + sample) * streams[s].channels + c + 1) * size;
                        sound = bytes[-1] << 16 | bytes[-2] << 8 | (size > 2 ? bytes[-3] : 0);
                    }
                    // The sound takes bits 4 to 27 and the channel number the low bits. A 16-bit
                    // sample 0x1234 in channel 2 becomes 0x123400 and then the word 0x01234002.
                    const std::uint32_t expected = sound << 4 | channel;
                    std::uint32_t word;
                    std::memcpy(&word, element.data() + 4 + sample * 32 + channel * 4, sizeof word);
                    ASSERT_EQ(word, expected)
                        << "element " << index << ", sample " << sample << ", channel " << channel;
                }
            }
            // The eighth channel has no stream, but its word is still written: silence with the
            // channel number 7, and not plain zero.
            std::uint32_t unused;
            std::memcpy(&unused, element.data() + 4 + sample * 32 + 7 * 4, sizeof unused);
            ASSERT_EQ(unused, 7u);
        }
        firstSample += samples;
    }
    EXPECT_TRUE(multiplexer->endOfStream());
}

// Reads one word of an element: a 4-byte header, then 32 bytes for each sample, which are eight
// words of 4 bytes in channel order. Sample 2 of channel 3 is at 4 + 64 + 12 = 80. The bounds are
// not checked, so callers assert the element's size first or build it themselves.
std::uint32_t wordAt(const std::string& element, std::size_t sample, std::size_t channel)
{
    std::uint32_t word;
    std::memcpy(&word, element.data() + 4 + sample * 32 + channel * 4, sizeof word);
    return word;
}

// One whole mono stream a channel, the usual layout, is stored several samples at a time; the cadence's 1602 and
// 1601 samples leave a remainder, and 27 a sample takes every width of vector and what is left after them.
TEST(AES3Elements, AreMadeWordForWordFromMonoStreamsOfAnyWidth)
{
    // Besides equal widths, the layouts mix them across the channels and leave channels without a
    // stream, so code that handles eight channels of one width together can't stand in for the
    // general case.
    const std::vector<std::vector<std::uint16_t>> layouts = {{16, 16, 16, 16, 16, 16, 16, 16},
                                                             {24, 24, 24, 24, 24, 24, 24, 24},
                                                             {16, 24, 32, 16, 24, 32, 16, 24},
                                                             {24, 16, 32},
                                                             {16}};
    struct Cadence {
        Rational32 editRate;
        std::vector<std::uint16_t> elementSamples;
    };
    // 48000 divided by an edit rate of 48000/27 is exactly 27 samples in a unit.
    const Cadence cadences[] = {{rate525, {1602, 1601, 1602}}, {Rational32(48000, 27), {27, 27}}};

    std::mt19937 random(331);
    for (const auto& [editRate, elementSamples] : cadences) {
        for (const std::vector<std::uint16_t>& layout : layouts) {
            // The streams are exactly as long as the elements together, so the multiplexer has to
            // be at its end after the last one, without padding.
            const std::size_t samples = std::accumulate(elementSamples.begin(), elementSamples.end(), std::size_t{0});
            std::vector<std::string> pcm;
            auto multiplexer = std::make_shared<S331MMux>(editRate);
            for (const std::uint16_t bits : layout) {
                std::string bytes(samples * bits / 8, '\0');
                for (char& byte : bytes)
                    byte = static_cast<char>(random());
                multiplexer->addPCMStream(sourceOf(bytes, 5000), bits, std::min<std::uint16_t>(bits, 24), 1, 48000,
                                          bits / 8);
                pcm.push_back(std::move(bytes));
            }

            std::size_t firstSample = 0;
            for (const std::uint16_t elementSize : elementSamples) {
                const DataIO::Slice made = multiplexer->read(1 << 20);
                // The address matters as well as the content: the element's offset within a line
                // has to be the one that placeInLine gives for its length. A change to how the
                // buffer is allocated can break this while the bytes stay right.
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made.data()) % KLV::lineSize, KLV::placeInLine(made.size()))
                    << "where a writer puts it";
                const std::string element = textOf(made);
                ASSERT_EQ(element.size(), 4 + elementSize * 32u);
                // One valid bit is set for each stream, from the lowest up: three streams give 7,
                // eight give 255. The cast keeps the byte 255 from being read as a negative char.
                EXPECT_EQ(static_cast<std::uint8_t>(element[3]), (1u << layout.size()) - 1);
                for (std::size_t sample = 0; sample < elementSize; ++sample) {
                    for (std::size_t channel = 0; channel < 8; ++channel) {
                        std::uint32_t sound = 0;
                        if (channel < layout.size()) {
                            const std::size_t size = layout[channel] / 8;
                            const auto* end = reinterpret_cast<const std::uint8_t*>(pcm[channel].data()) +
                                              (firstSample + sample + 1) * size;
                            sound = end[-1] << 16 | end[-2] << 8 | (size > 2 ? end[-3] : 0);
                        }
                        ASSERT_EQ(wordAt(element, sample, channel), sound << 4 | channel)
                            << layout.size() << " channels, sample " << firstSample + sample << ", channel " << channel;
                    }
                }
                firstSample += elementSize;
            }
            EXPECT_TRUE(multiplexer->endOfStream());
        }
    }
}

// Whatever a writer put in the bits around the sound (the channel status, user and parity bits above it, the
// frame flag and channel number below), only the sound comes out; the leftover samples go their own way.
TEST(AES3Elements, AreSplitWordForWordWhateverTheirOtherBits)
{
    std::mt19937 random(382);
    for (const std::uint16_t samples : {1602, 1601, 27, 3}) {
        // The flags 0x15 are binary 00010101, so channels 0, 2 and 4 are valid. A split that
        // honours the flags gives three channels, and one that ignores them gives eight.
        std::string element{0, static_cast<char>(samples & 0xFF), static_cast<char>(samples >> 8), 0x15};
        for (std::size_t byte = 0; byte < samples * 32u; ++byte)
            element += static_cast<char>(random());

        for (const unsigned bits : {16u, 24u}) {
            for (const bool everyChannel : {true, false}) {
                Demultiplexer demultiplexer;
                demultiplexer.forceBitsPerSample(bits);
                // Random words nearly always have sound in their lowest 8 bits, which a 16-bit
                // split would refuse without this permission.
                demultiplexer.downQuantize(true);
                demultiplexer.ignoreValidChannelFlag(everyChannel);
                demultiplexer.handleData(sliceOf(element).bytes());

                const std::size_t size = bits / 8;
                ASSERT_EQ(demultiplexer.channels.size(), everyChannel ? 8u : 3u);
                for (const auto& [channel, pcm] : demultiplexer.channels) {
                    EXPECT_TRUE(everyChannel || (0x15 >> channel & 1));
                    ASSERT_EQ(pcm.size(), samples * size);
                    for (std::size_t sample = 0; sample < samples; ++sample) {
                        std::uint32_t sound = 0;
                        std::memcpy(&sound, pcm.data() + sample * size, size);
                        // The sound ends at bit 27, so its top 16 bits are reached by a shift of
                        // 12 and its full 24 bits by a shift of 4. The mask then removes the four
                        // bits above. The variable starts at zero because the copy fills just 2 or
                        // 3 of its bytes.
                        ASSERT_EQ(sound, wordAt(element, sample, channel) >> (28 - bits) & ((1u << bits) - 1))
                            << bits << " bits, sample " << sample << " of " << samples << ", channel " << channel;
                    }
                }
            }
        }
    }
}

// Sound below the upper 16 bits of any one channel, in the samples that go through vectors and in those that do not,
// is refused by a 16-bit split unless it may be dropped.
TEST(AES3Elements, AreNotCutTo16BitsThatDropSoundOfAnyChannel)
{
    for (const std::uint16_t samples : {1920, 24, 3}) {
        for (std::size_t channel = 0; channel < 8; ++channel) {
            std::string element{0, static_cast<char>(samples & 0xFF), static_cast<char>(samples >> 8), '\xFF'};
            // Each word holds its channel number and no sound. The number sits in the low four
            // bits, so it must not be taken for sound that would be lost.
            for (std::size_t word = 0; word < samples * 8u; ++word)
                element += std::string{static_cast<char>(word % 8), 0, 0, 0};
            // The bit goes into the last sample, so a check that stops early or skips the leftover
            // samples would miss it.
            element[4 + (samples - 1) * 32 + channel * 4] |= 0x10; // the lowest bit of the sound
            Demultiplexer demultiplexer;
            demultiplexer.forceBitsPerSample(16);
            EXPECT_THROW(demultiplexer.handleData(sliceOf(element).bytes()), Exceptions::InvalidFormat)
                << samples << " samples, channel " << channel;
            // The same instance is used again after its refusal, so a refused element must not
            // leave it unable to take the next one.
            demultiplexer.downQuantize(true);
            EXPECT_NO_THROW(demultiplexer.handleData(sliceOf(element).bytes()));
        }
    }
}

/// Elements from a list, as a track of them gives them.
struct ListedElements : S331MElementSource {
    explicit ListedElements(std::vector<std::string> all) : elements(std::move(all)) {}
    // An element that is itself empty and a call after the last one both give an empty slice, so
    // the end has to be learned from ended(). The position isn't reset, so a list can be run
    // through once.
    DataIO::Slice next() override { return given < elements.size() ? sliceOf(elements[given++]) : DataIO::Slice(); }
    bool ended() const override { return given == elements.size(); }
    std::vector<std::string> elements;
    std::size_t given = 0;
};

/// What a D-10 target makes of the elements of a track of `channels` by splitting them as the demultiplexing sink
/// does, the channels that an element leaves out silent, and making them again from a mono stream a channel.
std::string splitAndMade(const std::vector<std::string>& elements, Rational32 editRate, unsigned channels,
                         unsigned bits)
{
    std::vector<std::string> pcm(channels);
    for (const std::string& element : elements) {
        // An empty element adds no samples, so the sound after it moves up directly behind the
        // sound before it.
        if (element.empty())
            continue;
        // A new instance for each element keeps its map to that element's sound, so a missing
        // channel can be told from one that an earlier element delivered.
        Demultiplexer demultiplexer;
        demultiplexer.forceBitsPerSample(bits);
        demultiplexer.downQuantize(true);
        // With all eight channels wanted the flags are ignored and the sound is taken whatever
        // they say. With fewer, a wanted channel that is not marked valid is absent from the map
        // and becomes silence below.
        demultiplexer.ignoreValidChannelFlag(channels == 8);
        demultiplexer.handleData(sliceOf(element).bytes());
        // The silence needs the sample count from the header, since an element may be padded
        // beyond it. The casts keep count bytes of 0x80 and above from turning negative.
        const std::size_t samples = static_cast<std::uint8_t>(element[1]) | static_cast<std::uint8_t>(element[2]) << 8;
        for (unsigned channel = 0; channel < channels; ++channel) {
            const auto found = demultiplexer.channels.find(static_cast<int>(channel));
            pcm[channel] += found != demultiplexer.channels.end() ? found->second : std::string(samples * bits / 8, 0);
        }
    }
    auto multiplexer = std::make_shared<S331MMux>(editRate);
    for (const std::string& channel : pcm)
        multiplexer->addPCMStream(sourceOf(channel, 999), bits, bits, 1, 48000, bits / 8);
    std::string made;
    while (!multiplexer->endOfStream())
        made += textOf(multiplexer->read(0));
    return made;
}

std::string rewrapped(const std::vector<std::string>& elements, Rational32 editRate, unsigned channels, unsigned bits,
                      std::uint64_t* passedOn = nullptr)
{
    S331MRewrap rewrap(std::make_shared<ListedElements>(elements), editRate, channels, bits);
    std::string made;
    while (!rewrap.endOfStream())
        made += textOf(rewrap.read(0));
    // The count is taken after the last read, when it covers the whole track.
    if (passedOn)
        *passedOn = rewrap.passedOn();
    return made;
}

std::string randomElement(std::mt19937& random, std::uint16_t samples, std::uint8_t first, std::uint8_t valid)
{
    std::string element{static_cast<char>(first), static_cast<char>(samples & 0xFF), static_cast<char>(samples >> 8),
                        static_cast<char>(valid)};
    for (std::size_t byte = 0; byte < samples * 32u; ++byte)
        element += static_cast<char>(random());
    return element;
}

/// Elements as the target makes them of random sound.
std::vector<std::string> madeElements(std::mt19937& random, Rational32 editRate, unsigned channels, unsigned bits,
                                      std::size_t samples)
{
    auto multiplexer = std::make_shared<S331MMux>(editRate);
    for (unsigned channel = 0; channel < channels; ++channel) {
        std::string pcm(samples * bits / 8, '\0');
        for (char& byte : pcm)
            byte = static_cast<char>(random());
        multiplexer->addPCMStream(sourceOf(pcm, 4096), bits, bits, 1, 48000, bits / 8);
    }
    std::vector<std::string> elements;
    while (!multiplexer->endOfStream())
        elements.push_back(textOf(multiplexer->read(0)));
    return elements;
}

// A rewrap makes of a D-10 track's elements, without splitting them, what splitting and making them again makes: word
// for word whatever the other bits of the words, the valid channels, the cadence of the elements from where a cut
// begins, their padding and a short last one. Those that it would make as they came in it passes on.
TEST(AES3Elements, AreRewrappedAsSplitAndMadeAgain)
{
    std::mt19937 random(386);
    struct Layout {
        Rational32 editRate;
        unsigned channels;
        unsigned bits;
    };
    const Layout layouts[] = {{25, 8, 16},      {25, 4, 24},      {rate525, 8, 24},
                              {rate525, 4, 16}, {rate525, 2, 16}, {Rational32(50), 3, 24}};
    for (const auto& [editRate, channels, bits] : layouts) {
        // The cadence gives the test the same unit lengths as the multiplexer: seven units are 7 *
        // 1920 = 13440 samples at 25, and 11211 at 30000/1001, so the elements made are full.
        const Essence::SampleCadence cadence(48000, editRate);
        const std::vector<std::string> made = madeElements(random, editRate, channels, bits, cadence.samplesIn(0, 7));
        std::vector<std::string> junk;
        // The sample counts follow the cadence, but the first byte, the valid flags and the bits
        // around the sound are random.
        for (std::uint64_t unit = 0; unit < 6; ++unit)
            junk.push_back(randomElement(random, static_cast<std::uint16_t>(cadence.samplesIn(unit)),
                                         static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())));
        std::vector<std::string> padded = made;
        // Zeros bring each element to the size of the longest while its header keeps the true
        // count. At 30000/1001 the elements of 1601 samples grow by 32 bytes; at 25 and 50 nothing
        // is added.
        for (std::string& element : padded)
            element.append(4 + cadence.mostSamplesIn() * 32 - element.size(), '\0');
        std::vector<std::string> shortLast = made;
        // 1000 samples are less than a unit at 25 and at 30000/1001 but more than the 960 of one
        // at 50, so the last element is underfull in some layouts and overfull in another.
        shortLast.back() = randomElement(random, 1000, 0, static_cast<std::uint8_t>((1u << channels) - 1));
        // As bmx numbers the sequence, from 0, and with every channel of eight marked valid.
        std::vector<std::string> renumbered = made;
        for (std::string& element : renumbered) {
            element[0] = static_cast<char>(element[0] == 0 ? 0 : element[0] - 1);
            element[3] = static_cast<char>(channels == 8 ? 0x0F : element[3]);
        }
        std::vector<std::string> oneInvalid = made;
        // This clears the valid bit of channel 1 in the third element. With fewer than eight
        // channels that channel falls silent for one element; with eight the flags are ignored and
        // the sound stays.
        oneInvalid[2][3] = static_cast<char>(oneInvalid[2][3] & ~2);

        // At 30000/1001 the made elements hold 1602, 1601, 1602, 1601, 1602, 1602 and 1601
        // samples. Without the first, the track opens with 1601 where a new one needs 1602, so
        // samples have to move between elements. Without the first two, it fits for three elements
        // and is one sample too long at the fourth.
        const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
            {"as made", made},
            {"cut after two", {made.begin() + 2, made.end()}},
            {"cut after one", {made.begin() + 1, made.end()}},
            {"other bits and flags", junk},
            {"padded", padded},
            {"renumbered", renumbered},
            {"short last", shortLast},
            {"a channel invalid", oneInvalid},
            {"an empty element", {made[0], "", made[1]}},
        };
        for (const auto& [name, elements] : cases) {
            std::uint64_t passedOn = 0;
            EXPECT_TRUE(rewrapped(elements, editRate, channels, bits, &passedOn) ==
                        splitAndMade(elements, editRate, channels, bits))
                << name << ", " << channels << " channels of " << bits << " bits at " << editRate.numerator() << "/"
                << editRate.denominator();
            // The suffix makes these comparisons of text; without it two pointers would be
            // compared.
            if (name == "as made"sv || name == "padded"sv || name == "renumbered"sv) {
                // In these three cases each element counts as passed on, although the result also
                // has to equal the reference. So padding is dropped and the header is the one
                // S331MMux writes, while the words are kept.
                EXPECT_EQ(passedOn, made.size()) << name << ", " << channels << " channels";
            }
        }
    }
    // A host shows the refusal to its user: the sentence alone, without the check's code.
    try {
        // The header counts 0 samples though 64 bytes of words follow.
        rewrapped({"\0\0\0\xFF"s + std::string(64, '\1')}, 25, 8, 16);
        ADD_FAILURE() << "an element that counts none of its samples is taken";
    } catch (const Exceptions::InvalidFormat& failure) {
        EXPECT_STREQ(failure.what(), L"The header of an AES3 element of 68 bytes counts no sample: it is damaged.");
    }
    // The count bytes 80 07 are 0x0780 = 1920 samples, but there are words for just two. The width
    // of 20 bits below is refused by the constructor, before an element is asked for.
    EXPECT_THROW(rewrapped({"\0\x80\x07\xFF"s + std::string(64, '\1')}, 25, 8, 16), Exceptions::InvalidLength);
    EXPECT_THROW(S331MRewrap(std::make_shared<ListedElements>(std::vector<std::string>{}), 25, 8, 20),
                 Exceptions::InvalidValue);
}

TEST(AES3Elements, PaddingOfTheShorterElementsStaysWithThem)
{
    std::string padded;
    // An element of 1601 samples is 51236 bytes, and 32 zeros bring it to 51268 while its header
    // still counts 1601. The analyzer has to keep those zeros in the unit before them instead of
    // looking for the next header there.
    for (std::string element : d10SoundElements("pcm_s16le"))
        padded += element.append(4 + 1602 * 32 - element.size(), '\0');
    AES3::AES3EssenceAnalyzer analyzer(sourceOf(padded), AES3::AES3EssenceAnalyzer::S356MConstraints::None);
    EXPECT_EQ(sizesOf(allUnits(analyzer)), Sizes(5, "51268"));
}

template <class Analyzer>
void expectFramesAsFfmpegFindsThem(const EncodedStream& stream, Rational32 frameDuration)
{
    auto source = std::make_shared<DataIO::BufferSliceSource>();
    Analyzer analyzer(source);
    analyzer.editRate(25);
    // The ID3 tag declares 2 bytes of content, and these are 0xFF, which could pass for the start
    // of a frame, so the tag has to be skipped by its length. Two zero bytes and the first 20
    // bytes of a frame follow the stream, and neither may add a unit.
    const std::string tagged = "ID3\4\0\0\0\0\0\2\xFF\xFF"s + stream.bytes + "\0\0"s + stream.bytes.substr(0, 20);
    std::vector<EditUnit> units;
    // The source grows by 5 bytes a round, so tags, headers and frames arrive in pieces. The
    // analyzer has to give the frames it can complete and wait for the rest. It may report that it
    // is done only once the source is closed, because until then a lack of bytes is not the end.
    for (std::size_t offset = 0; !source->closed(); offset += 5) {
        offset < tagged.size() ? source->write(sliceOf(tagged.substr(offset, 5))) : source->close();
        ASSERT_TRUE(analyzer.preload());
        for (const EditUnit& unit : allUnits(analyzer))
            units.push_back(unit);
        ASSERT_EQ(analyzer.done(), source->closed());
    }
    EXPECT_EQ(sizesOf(units), stream.probe("packet=size"));
    // A unit is one frame with the frame's own duration, such as 1152/44100, even though the edit
    // rate was set to 25.
    EXPECT_EQ(units.at(0).duration, frameDuration);

    Metadata::PartitionMetadata metadata;
    const auto& descriptor = dynamic_cast<MPEGAudioDescriptor&>(*analyzer.setMetadata(metadata, nullptr, 0, 1));
    EXPECT_EQ(std::to_string(*descriptor.channelCount()), stream.probe("stream=channels").at(0));

    // Starting 9 bytes into the first frame costs that frame alone, since the analyzer looks for
    // the next one. Stray bytes between frames are an error instead, and so are 10000 bytes
    // without a frame, which preload already refuses.
    Analyzer joinedLate(sourceOf(stream.bytes.substr(9)));
    EXPECT_EQ(allUnits(joinedLate).size(), units.size() - 1);
    Analyzer damaged(sourceOf(stream.bytes + "stray bytes" + stream.bytes));
    EXPECT_THROW(allUnits(damaged), Exceptions::InvalidFormat);
    EXPECT_THROW(Analyzer(sourceOf(std::string(10000, 'x'))).preload(), Exceptions::InvalidFormat);
}

TEST(CompressedSoundAnalyzers, FindEveryFrameInASourceThatIsStillBeingFilled)
{
    using MPEG::ESAudio::ESAudioEssenceAnalyzer;
    // The three streams differ in samples per frame: 1152 for layer II, 576 for layer III at the
    // low rate of 24000, and 1024 for AAC. A fixed frame length would fail for two of them.
    expectFramesAsFfmpegFindsThem<ESAudioEssenceAnalyzer>({"layer2.mp2", tones(44100, 9000) + "-b:a 192k"},
                                                          {1152, 44100});
    expectFramesAsFfmpegFindsThem<ESAudioEssenceAnalyzer>({"layer3.mp3", tones(24000, 5000) + "-ac 1 -q:a 4"},
                                                          {576, 24000});
    expectFramesAsFfmpegFindsThem<MPEG::AAC::AACEssenceAnalyzer>({"lc.aac", tones(48000, 9000)}, {1024, 48000});
}

TEST(S436MAnalyzer, ChecksOnlyTheStructureOfAFrame)
{
    // A packet is 6 bytes of fields, an 8-byte array header giving 4 items of 1 byte, and 3 bytes
    // of content with one of padding: 18 bytes. A frame is a 2-byte packet count and two packets,
    // so 38. The frame between the two that counts no packets is valid and gives a unit of 2
    // bytes.
    const std::string packet = "\0\x09\x01\x04\0\3"s + "\0\0\0\4\0\0\0\1"s + "abc\0"s;
    const std::string frame = "\0\2"s + packet + packet;
    S436M::ANCPacketsAnalyzer analyzer(sourceOf(frame + "\0\0"s + frame, 7), 25);
    EXPECT_EQ(sizesOf(allUnits(analyzer)), (Sizes{"38", "2", "38"}));

    // In turn: half a packet count, a frame one byte short, a count of three with two packets
    // present, and a packet whose lengths are all ones and reach far past the data.
    for (const std::string& bad :
         {"\0"s, frame.substr(0, 37), "\0\3"s + packet + packet, "\0\1"s + std::string(30, '\xFF')}) {
        S436M::VBIDataAnalyzer refusing(sourceOf(bad), 25);
        EXPECT_THROW(allUnits(refusing), Exceptions::InvalidFormat);
    }
}

TEST(SoundAndDataParsers, SurviveDamage)
{
    using Maker = std::function<EssenceAnalyzer_ptr(DataIO::SliceSource_ptr)>;
    const auto wave = [](DataIO::SliceSource_ptr source) {
        auto analyzer = std::make_shared<Wave::WaveEssenceAnalyzer>(source);
        analyzer->editRate(25);
        return analyzer;
    };
    const auto withRate = [](auto analyzer) {
        analyzer->editRate(25);
        return analyzer;
    };
    const std::string frame = "\0\1\0\x09\x01\x04\0\3"s + "\0\0\0\4\0\0\0\1abc\0"s;
    const std::pair<std::string, Maker> streams[] = {
        {EncodedStream("stereo.wav", tones(48000, 8008) + "-c:a pcm_s16le").bytes, wave},
        {d10SoundElements("pcm_s24le").at(0) + d10SoundElements("pcm_s24le").at(1),
         [](auto source) {
             return std::make_shared<AES3::AES3EssenceAnalyzer>(source,
                                                                AES3::AES3EssenceAnalyzer::S356MConstraints::None);
         }},
        {EncodedStream("layer2.mp2", tones(44100, 9000) + "-b:a 192k").bytes,
         [&](auto source) { return withRate(std::make_shared<MPEG::ESAudio::ESAudioEssenceAnalyzer>(source)); }},
        {EncodedStream("lc.aac", tones(48000, 9000)).bytes,
         [&](auto source) { return withRate(std::make_shared<MPEG::AAC::AACEssenceAnalyzer>(source)); }},
        {frame + frame + frame, [](auto source) { return std::make_shared<S436M::ANCPacketsAnalyzer>(source, 25); }},
    };
    std::mt19937 random(5);
    for (const auto& [bytes, maker] : streams) {
        for (int round = 0; round < 200; ++round) {
            // At most 20000 bytes are kept, which bounds the work of 200 rounds on each stream.
            std::string damaged = bytes.substr(0, std::min<std::size_t>(bytes.size(), 20000));
            // Three bytes are overwritten in a round: within the first 60 on odd rounds, where
            // headers are likely, and within the first 900 on even ones. Every third round writes
            // 0xFF, which drives length fields to large values, and the others write random bytes.
            for (int hits = 0; hits < 3; ++hits)
                damaged[random() % std::min<std::size_t>(damaged.size(), round % 2 ? 60 : 900)] =
                    static_cast<char>(round % 3 ? random() : 0xFF);
            // Damage may go unnoticed or be refused, so both a normal return and a BaseException
            // pass. An exception of another kind, a crash or an endless loop does not. Setting the
            // metadata before draining covers the header parsing as well as the cutting.
            try {
                const EssenceAnalyzer_ptr analyzer = maker(sourceOf(damaged, 1 + round % 7 * 300));
                Metadata::PartitionMetadata metadata;
                analyzer->setMetadata(metadata, nullptr, 0, 1);
                allUnits(*analyzer);
            } catch (const Exceptions::BaseException&) {
            }
        }
    }
}

} // namespace
} // namespace MXF::SDK::GenericContainer
