/*
 * Checks the sources that generate material, such as black pictures, silence and empty data, and
 * those that play several sources in turn. Most cases drain a source to its end and compare the
 * list of units with one worked out by hand; black is compared with ffmpeg's output. The sound
 * cases turn on one rule: each source in a sequence must end where the edit units say, so its last
 * unit is trimmed or lengthened at the join.
 */
#include "DataIO/Sources/BlackPictureElementUnitSource.h"
#include "DataIO/Sources/BoundedProxyElementUnitSource.h"
#include "DataIO/Sources/EmptyST436DataElementUnitSource.h"
#include "DataIO/Sources/MultiSoundElementUnitSource.h"
#include "DataIO/Sources/SilenceSoundElementUnitSource.h"
#include "tests/Support/Command.h"
#include "tests/Support/ElementUnits.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/SampleAssets.h"

#include <Vantrel/Exceptions.h>

#include <gtest/gtest.h>

#include <numeric>
#include <optional>

namespace Vantrel::DataIO {
namespace {

using namespace TestSupport;

// Asks endOfStream() before each read, so a source that learns of its end only by reading
// contributes that last empty unit too. A read that gives no value throws here instead of looping.
Units readAll(ElementUnitSource& source)
{
    Units units;
    while (!source.endOfStream())
        units.push_back(bytesOf(source.read().value()));
    return units;
}

// Describes a picture of 6 x 3 pixels unless told otherwise, small enough that a packed 24-bit
// format takes 54 bytes, which isn't a multiple of four.
PictureTrackInfo picture(ComponentOrder order, ComponentType type, bool alpha = false, std::uint32_t width = 6)
{
    PictureTrackInfo track;
    track.m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNCOMPRESSED;
    track.m_pixelFormat = createPixelFormat(order, type);
    track.m_frameLayout = 0;
    track.m_storedWidth = width;
    track.m_storedHeight = 3;
    if (alpha)
        track.m_alphaSampleDepth = 8;
    return track;
}

TEST(BlackPicture, IsWhatFfmpegMakesForBlack)
{
    const struct {
        ComponentOrder order;
        ComponentType type;
        const char* ffmpegFormat;
    } cases[] = {
        {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, "uyvy422"},
        {COMPONENTORDER_YUYV_4220, COMPONENTTYPE_8BIT, "yuyv422"},
        {COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT, "bgra"},
        {COMPONENTORDER_RGB_4440, COMPONENTTYPE_SHORT, "rgb48le"},
        {COMPONENTORDER_BGR_4440, COMPONENTTYPE_8BIT, "bgr24"}, // 54 bytes: no multiple of four.
    };
    for (const auto& test : cases) {
        // ffmpeg starts from RGB black and converts it, so the YUV formats are expected to hold
        // video black rather than plain zeros.
        const std::string expected = outputOf(
            std::string("ffmpeg -v error -f lavfi -i color=black:s=6x3,format=rgb24 -frames 1 -f rawvideo -pix_fmt ") +
            test.ffmpegFormat + " -");
        Slice::copyOf(Bytes(expected.size(), 0xAA)); // Leaves a dirty block for the pool to hand out next.
        BlackPictureElementUnitSource source(picture(test.order, test.type));
        EXPECT_EQ(bytesOf(source.read().value()), Bytes(expected.begin(), expected.end())) << test.ffmpegFormat;
    }

    BlackPictureElementUnitSource tenBits(picture(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_10_6));
    // The ten bits sit at the top of each little-endian word: chroma 512 << 6 is 0x8000 and luma
    // 64 << 6 is 0x1000. The 18 pixels have two components each, which makes 18 groups of one
    // chroma and one luma word.
    EXPECT_EQ(splitEvery(4, bytesOf(tenBits.read().value())), Units(18, {0x00, 0x80, 0x00, 0x10}));
}

TEST(BlackPicture, RefusesWhatItCannotMake)
{
    const auto make = [](auto... format) { BlackPictureElementUnitSource{picture(format...)}; };
    using Exceptions::InvalidFormat;
    EXPECT_THROW_MESSAGE(make(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, false, 0u), InvalidFormat,
                         L"Failed to compute");
    EXPECT_THROW_MESSAGE(make(COMPONENTORDER_YUV_4220_PLANAR, COMPONENTTYPE_8BIT), InvalidFormat,
                         L"Cannot generate black");
    EXPECT_THROW_MESSAGE(make(COMPONENTORDER_BGRA_4444, COMPONENTTYPE_SHORT), InvalidFormat, L"Cannot generate black");
    EXPECT_THROW_MESSAGE(make(COMPONENTORDER_RGB_4440, COMPONENTTYPE_8BIT, true), InvalidFormat,
                         L"Cannot insert alpha");
    EXPECT_THROW(make(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT, true), Exceptions::NotImplemented);
}

TEST(BlackPicture, ChoosesTheFormatNearestToTheTarget)
{
    // Black is made in a format the generator can fill, not always the target's own. Planar 4:2:0
    // and V210 go to UYVY at 8 and 10 bits, ARGB goes to BGRA, and 16-bit RGBA loses its alpha,
    // while 8-bit RGBA stays as it is.
    const struct {
        PictureTrackInfo target;
        PixelFormat black;
    } cases[] = {
        {picture(COMPONENTORDER_YUV_4200_PLANAR, COMPONENTTYPE_8BIT), {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_8BIT}},
        {picture(COMPONENTORDER_UYVY_4220, COMPONENTTYPE_V210), {COMPONENTORDER_UYVY_4220, COMPONENTTYPE_USHORT_10_6}},
        {picture(COMPONENTORDER_RGBA_4444, COMPONENTTYPE_8BIT), {COMPONENTORDER_RGBA_4444, COMPONENTTYPE_8BIT}},
        {picture(COMPONENTORDER_ARGB_4444, COMPONENTTYPE_8BIT), {COMPONENTORDER_BGRA_4444, COMPONENTTYPE_8BIT}},
        {picture(COMPONENTORDER_RGBA_4444, COMPONENTTYPE_SHORT), {COMPONENTORDER_RGB_4440, COMPONENTTYPE_SHORT}},
        {picture(COMPONENTORDER_BGR_4440, COMPONENTTYPE_USHORT_4_12),
         {COMPONENTORDER_BGR_4440, COMPONENTTYPE_USHORT_12_4}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(BlackPictureElementUnitSource::constructBlackPixelFormat(test.target)->to_string(),
                  test.black.to_string());
}

TEST(GeneratedSources, GiveSilenceInTheCadenceAndEmptyDataUntilTheirBound)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, 2);
    track->m_editRate = Core::RATE_2997;
    track->m_waveData.reset();
    BoundedProxyElementUnitSource silence(std::make_shared<SilenceSoundElementUnitSource>(*track), 6);
    // A sample takes 6 bytes here, so 9612 and 9606 bytes are units of 1602 and 1601 samples, in
    // the same cadence that the aligners cut to.
    EXPECT_EQ(readAll(silence), (Units{Bytes(9612), Bytes(9612), Bytes(9606), Bytes(9612), Bytes(9606), Bytes(9612)}));
    silence.read();
    EXPECT_TRUE(silence.endOfStream());
    // Counted in samples, as another sequence gives them to two units (1602 + 1601), the last unit holds what is left.
    SilenceSoundElementUnitSource counted(*track, 3203);
    EXPECT_EQ(readAll(counted), (Units{Bytes(9612), Bytes(9606)}));
    EXPECT_TRUE(counted.endOfStream());

    BoundedProxyElementUnitSource data(std::make_shared<EmptyST436DataElementUnitSource>(), 2);
    // Each unit is the two zero bytes of an ST 436 packet count, with no packets after it.
    EXPECT_EQ(readAll(data), Units(2, {0, 0}));

    // The faults pile up on one track, so each message also shows the order of the checks: the
    // encoding is tested before the quantization bits, and those before the edit rate.
    track->m_editRate = 0;
    EXPECT_THROW(SilenceSoundElementUnitSource{*track}, Exceptions::InvalidValue);
    track->m_quantizationBits = 20;
    EXPECT_THROW_MESSAGE(SilenceSoundElementUnitSource{*track}, Exceptions::NotImplemented,
                         L"Unsupported quantization bits: 20");
    track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER2;
    EXPECT_THROW_MESSAGE(SilenceSoundElementUnitSource{*track}, Exceptions::NotImplemented,
                         L"only supports PCM audio.");
    EXPECT_THROW(MultiSoundElementUnitSource{track}, Exceptions::OperationNotAllowed);
}

/// Learns that it has ended only when it is read, as a queue does whose writer closes it while the reader waits.
class LateEndingSource final : public ElementUnitSource {
public:
    std::optional<ElementUnit> read() override
    {
        m_ended = true;
        return ElementUnit();
    }
    bool endOfStream() const override { return m_ended; }

private:
    bool m_ended = false;
};

TEST(MultiElementUnitSource, PlaysItsSourcesInTurnAndGoesOnWhenOneIsAdded)
{
    MultiElementUnitSource multi;
    // Without any source a read gives no value, which differs from the empty unit that a source
    // may hand out.
    EXPECT_FALSE(multi.read());
    multi.push_back(std::make_shared<ListSource>(numberedUnits(2)));
    multi.push_back(std::make_shared<ListSource>(Units()));
    // The empty unit with which this source ends must not show up in the result, and the source
    // with no units must be passed over as well.
    multi.push_back(std::make_shared<LateEndingSource>());
    multi.push_back(std::make_shared<ListSource>(numberedUnits(1, 2)));
    EXPECT_EQ(readAll(multi), numberedUnits(3));

    const auto open = std::make_shared<ListSource>();
    open->push(ElementUnit());
    // Added after the sequence had ended, this source makes it go on. Its empty unit is passed on
    // because the source is still open; the next read finds nothing although no end was signalled,
    // and that is an error.
    multi.push_back(open);
    EXPECT_TRUE(multi.read().value().empty());
    EXPECT_THROW_MESSAGE(multi.read(), Exceptions::NotEnoughData, L"didn't expect to receive null element unit.");
}

/// Sound of four bytes a sample, each different from its neighbours, in units of these many samples.
Units soundUnits(const std::vector<std::size_t>& samples)
{
    Units units;
    for (const std::size_t count : samples) {
        Bytes& unit = units.emplace_back(4 * count);
        // The byte values start at 0 in each unit and wrap after 255. A unit trimmed at its end
        // therefore equals a freshly made shorter one, which lets the tests write expected results
        // as soundUnits too; a cut at the front would fail the comparison.
        std::iota(unit.begin(), unit.end(), 0);
    }
    return units;
}

// Plays the sources through one MultiSoundElementUnitSource at 4 bytes a sample and returns the
// units that come out. The optional lastUnits tells it the length of the track in edit units,
// before any source is added.
Units joinSound(
    const Rational32& editRate, const std::vector<Units>& sources,
    SoundTrackInfo::SoundEssenceEncoding encoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED,
    std::optional<std::uint64_t> lastUnits = std::nullopt)
{
    const SoundTrackInfo_ptr track = sampleSoundTrack(1, 2);
    track->m_editRate = editRate;
    track->m_soundEssenceEncoding = encoding;
    track->m_waveData = WaveData{.m_blockAlign = 4};
    MultiSoundElementUnitSource multi(track);
    if (lastUnits)
        multi.endsAfter(*lastUnits);
    for (const Units& units : sources)
        multi.push_back(std::make_shared<ListSource>(units));
    return readAll(multi);
}

TEST(MultiSoundElementUnitSource, BringsTheSoundBackToTheEditUnitsAtEachJoin)
{
    // At 25 an edit unit has 1920 samples. The first source gives 3860 where two units have 3840,
    // so its last unit loses 20 and becomes 1915; the first unit stays at 1925 because only the
    // join has to fit. The next source loses one sample to end at 5760.
    EXPECT_EQ(joinSound(25, {soundUnits({1925, 1935}), soundUnits({1921})}), soundUnits({1925, 1915, 1920}));
    // 1601.6, 3203.2 and 4804.8 samples, rounded down.
    EXPECT_EQ(joinSound(Core::RATE_2997, std::vector(3, soundUnits({1602}))), soundUnits({1601, 1602, 1601}));
    // Of a surplus of 15 the short unit can give only its own 5.
    EXPECT_EQ(joinSound(25, {soundUnits({3850, 5}), soundUnits({1920})}), soundUnits({3850, 0, 1910}));

    // A source that falls short is lengthened with silence, not with copies of its last sample, which it never had
    // there: at 30000/1001 the second holds 1601 samples where 3203.2 rounded down leaves room for 1602.
    Units padded = soundUnits({1900});
    padded[0].resize(1920 * 4);
    EXPECT_EQ(joinSound(25, {soundUnits({1900})}), padded);
    Units shortOfTheJoin = soundUnits({1601, 1601});
    shortOfTheJoin[1].resize(1602 * 4);
    EXPECT_EQ(joinSound(Core::RATE_2997, {soundUnits({1602}), soundUnits({1601})}), shortOfTheJoin);

    // Both miss the 1920 samples by 21. The cases above show that a difference of 20 is still
    // corrected in either direction.
    for (const std::size_t samples : {1899, 1941})
        EXPECT_THROW_MESSAGE(joinSound(25, {soundUnits({samples})}), Exceptions::InvalidValue, L"exceed the limit.");
}

/// Where the track ends inside a sample, that sample begins in its last edit unit, and a target counts it: the track
/// keeps it where its last source gives it, and ends a sample short rather than with silence where that has none.
TEST(MultiSoundElementUnitSource, EndsTheTrackWithTheSampleThatItsLastUnitReachesInto)
{
    constexpr auto pcm = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    // Three units reach 4804.8 samples, rounded up to 4805 at the end of the track, so the last
    // source keeps all its 1602 after 3203. In the next case it has only 1601, and the track ends
    // at 4804 without added silence.
    EXPECT_EQ(joinSound(Core::RATE_2997, std::vector(3, soundUnits({1602})), pcm, 3), soundUnits({1601, 1602, 1602}));
    EXPECT_EQ(joinSound(Core::RATE_2997, {soundUnits({1602}), soundUnits({1602}), soundUnits({1601})}, pcm, 3),
              soundUnits({1601, 1602, 1601}));
    // The sources stop after two of the three units, so this is an ordinary join, rounded down to
    // 3203 samples.
    EXPECT_EQ(joinSound(Core::RATE_2997, std::vector(2, soundUnits({1602})), pcm, 3), soundUnits({1601, 1602}))
        << "before its end";
    EXPECT_EQ(joinSound(25, {soundUnits({1925})}, pcm, 1), soundUnits({1920})) << "which lies on a sample";
}

TEST(MultiSoundElementUnitSource, DoesNotCutADolbyEFrameInTwo)
{
    constexpr auto dolbyE = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E;
    EXPECT_NO_THROW(joinSound(30, {soundUnits({1600})}, dolbyE));
    // At 50 a Dolby E frame spans two edit units, so a source may end after two but not after
    // three. At 30 a frame fits one edit unit, and an odd count is fine.
    EXPECT_NO_THROW(joinSound(50, {soundUnits({960, 960})}, dolbyE));
    EXPECT_THROW_MESSAGE(joinSound(50, {soundUnits({960, 960, 960})}, dolbyE), Exceptions::OperationNotAllowed,
                         L"sound sources of 50/1 edit rate at odd edit unit position 3.");
}

} // namespace
} // namespace Vantrel::DataIO
