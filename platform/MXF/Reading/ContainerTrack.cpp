/*
 * Turns the essence tracks of a file package into the plain records that reading works from, and
 * converts between seconds and edit units. describeTracks() takes rate, origin and duration from
 * each timeline track, then adds what its descriptor tells of wrapping, picture coding and sample
 * size. Coding labels are compared under masks, so one pattern covers a family of them. Most gaps
 * in the metadata leave a default that stands for unknown, but a track without a usable edit rate
 * throws, since its times are computed with that rate.
 */
#include "platform/MXF/Reading/ContainerTrack.h"

#include "platform/MXF/DataIO/ByteReader.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Metadata/Structural/SoundDescriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <limits>

namespace MXF::SDK::MXFIO {

using namespace GenericContainer::RP224UniversalLabels;
using namespace Metadata::Structural;
using Templates::Rational32;
using Templates::Rational64;

namespace {

// A label matches where it agrees with `label` in the bits that `mask` sets; the others may hold
// anything. All masks here leave out byte 8, the version.
struct LabelPattern {
    Types::UniversalLabel label;
    Types::UniversalLabel mask;
};

// Byte 14 needs only its upper four bits to be 0 in the second pattern, so an ending of 01030200
// matches it as 01020200 does, while 01030300 does not.
constexpr LabelPattern intraMPEGCodings[] = {
    // MPEG-2 main profile at main level, I frames only
    {"060e2b34.04010100.04010202.01011000"_ul, "ffffffff.ffffff00.ffffffff.ffffff00"_ul},
    // the other MPEG-2 profiles, I frames only
    {"060e2b34.04010100.04010202.01000200"_ul, "ffffffff.ffffff00.ffffffff.fff0ff00"_ul},
    // D-10
    {"060e2b34.04010100.04010202.01020100"_ul, "ffffffff.ffffff00.ffffffff.ffffff00"_ul},
    // the intra profiles of AVC
    {"060e2b34.04010100.04010202.01320000"_ul, "ffffffff.ffffff00.ffffffff.ffff0000"_ul},
};

/// MPEG-2 and AVC pictures of any profile.
constexpr LabelPattern mpegCodings = {"060e2b34.04010100.04010202.01000000"_ul,
                                      "ffffffff.ffffff00.ffffffff.ff000000"_ul};

/// DV, VC-3 and uncompressed pictures code every frame of a format in as many bytes.
bool hasUnitsOfOneSize(EssenceContainerKind kind)
{
    using enum EssenceContainerKind;
    return kind == DV || kind == VC3 || kind == Uncompressed || kind == QvxUncompressed;
}

bool mayBeLongGOP(const GenericPictureEssenceDescriptor& descriptor, EssenceContainerKind kind)
{
    using enum EssenceContainerKind;
    const Types::UniversalLabel coding = descriptor.pictureEssenceCoding().value_or(Types::UniversalLabel());
    // Some makers' atoms name their MPEG essence by a private container label: there the coding tells.
    const bool isMPEGCoding = Types::compareMasked(coding, mpegCodings.label, mpegCodings.mask);
    // For these container kinds the answer is yes unless the coding is a known intra one, so an
    // unfamiliar coding is treated as long GOP.
    if (kind != MPEG_ES && kind != MPEG_PES && kind != AVCByteStream && kind != AVCNALUnits &&
        !(kind == Unknown && isMPEGCoding))
        return false;
    return std::none_of(std::begin(intraMPEGCodings), std::end(intraMPEGCodings), [&](const LabelPattern& intra) {
        return Types::compareMasked(coding, intra.label, intra.mask);
    });
}

/// Byte 14 of a label of MPEG coding.
constexpr std::uint8_t mpeg2VideoCodings = 0x01;
constexpr std::uint8_t firstAVCCodings = 0x30;

// The container kind decides first, and the coding label is consulted only where the kind is
// unknown. MPEG_PES and AVCNALUnits therefore give None, although they may be long GOPs.
ContainerTrack::HeaderCoding headerCodingOf(const GenericPictureEssenceDescriptor& descriptor,
                                            EssenceContainerKind kind)
{
    using enum EssenceContainerKind;
    using Coding = ContainerTrack::HeaderCoding;
    if (kind == AVCByteStream)
        return Coding::AVC;
    if (kind == MPEG_ES)
        return Coding::MPEG2Video;
    const Types::UniversalLabel coding = descriptor.pictureEssenceCoding().value_or(Types::UniversalLabel());
    if (kind != Unknown || !Types::compareMasked(coding, mpegCodings.label, mpegCodings.mask))
        return Coding::None;
    if (coding[13] == mpeg2VideoCodings)
        return Coding::MPEG2Video;
    // Index 13 is byte 14 of the label. The value 0x32 gives AVC, while 0x20 lies between the two
    // families and gives None.
    return coding[13] >= firstAVCCodings ? Coding::AVC : Coding::None;
}

std::uint32_t bytesPerSample(const GenericSoundEssenceDescriptor& descriptor, EssenceContainerKind kind)
{
    using enum EssenceContainerKind;
    constexpr Types::UniversalLabel uncompressed = "060e2b34.04010101.04020201.00000000"_ul;
    constexpr std::size_t upToCodingFamily = 12;
    const std::optional<Types::UniversalLabel> coding = descriptor.soundEssenceCompression();
    // A descriptor that names no compression is taken as uncompressed. Otherwise the first 12
    // bytes decide, whatever the version byte.
    const bool isUncompressed = !coding || Types::equalIgnoringVersion(*coding, uncompressed, upToCodingFamily);
    if (kind != Wave && kind != AES3 && !(kind == Unknown && isUncompressed))
        return 0;
    if (const auto* wave = dynamic_cast<const WAVEAudioEssenceDescriptor*>(&descriptor); wave && wave->blockAlign())
        return *wave->blockAlign();
    // Bits are rounded up to whole bytes per channel: two channels of 20 bits take 2 * 3 = 6
    // bytes. A missing channel count or bit depth gives 0, which means that the track is not cut
    // as PCM.
    return descriptor.channelCount().value_or(0) * ((descriptor.quantizationBits().value_or(0) + 7) / 8);
}

void describeEssence(const FileDescriptor& descriptor, ContainerTrack& track)
{
    const EssenceContainerInfo info =
        essenceContainerInfo(essenceContainerOf(descriptor).value_or(Types::UniversalLabel()));
    track.wrapping = info.wrapping;
    const std::optional<std::int64_t> length = descriptor.containerDuration();
    // The limit below is divided by the rate's denominator so that the test itself cannot
    // overflow: at 30000/1001 a length may be at most the 64-bit maximum divided by 1001.
    const std::optional<Rational32> rate = descriptor.sampleRate();
    // Within 64 bits as seconds: a length beyond that is none that a file holds.
    if (length && *length >= 0 && rate && isUsableRate(*rate) &&
        *length <= std::numeric_limits<std::int64_t>::max() / rate->denominator())
        track.describedDuration = secondsOf(*length, *rate);
    if (const auto* picture = dynamic_cast<const GenericPictureEssenceDescriptor*>(&descriptor)) {
        track.mayBeLongGOP = mayBeLongGOP(*picture, info.kind);
        if (track.mayBeLongGOP)
            track.headerCoding = headerCodingOf(*picture, info.kind);
        track.hasUnitsOfOneSize = hasUnitsOfOneSize(info.kind);
    }
    const auto* sound = dynamic_cast<const GenericSoundEssenceDescriptor*>(&descriptor);
    // A missing sampling rate becomes 0 and fails the test. The sound fields then keep their
    // defaults, and isPCM() is false.
    if (sound && isUsableRate(sound->audioSamplingRate().value_or(0))) {
        track.samplingRate = *sound->audioSamplingRate();
        track.bytesPerSample = bytesPerSample(*sound, info.kind);
        const std::uint32_t fromBits =
            sound->channelCount().value_or(0) * ((sound->quantizationBits().value_or(0) + 7) / 8);
        // A BlockAlign of 8 with two channels of 24 bits is in doubt, as the bits give 6.
        // BlockAlign is still the size used.
        track.hasSampleSizeInDoubt = track.bytesPerSample != 0 && track.bytesPerSample != fromBits;
    }
}

ContainerTrack describe(const SourcePackage& package, const TimelineTrack& timeline)
{
    ContainerTrack track{
        .trackID = timeline.trackID().value_or(0),
        .trackNumber = timeline.trackNumber().value_or(0),
        .editRate = timeline.editRate().value_or(0),
        .isPicture = trackKind(timeline) == TrackKind::Picture,
    };
    // Must come before the origin is converted, because secondsOf() divides by this rate. A
    // missing rate was set to 0 above and is caught here.
    MXF_ENFORCE(isUsableRate(track.editRate), Exceptions::InvalidValue,
                "Track " + std::to_string(track.trackID) + " of the file package has no usable edit rate.");
    track.origin = secondsOf(std::max<std::int64_t>(timeline.origin().value_or(0), 0), track.editRate);
    // Without bounds the duration stays at -1, which stands for unknown. A negative origin, by
    // contrast, has been taken as 0.
    if (Rational64 start, end; trackBoundsInSeconds(timeline, start, end))
        track.duration = end - start;
    if (const FileDescriptor* descriptor = descriptorOf(package, timeline))
        describeEssence(*descriptor, track);
    return track;
}

std::int64_t floorOfQuotient(__int128 numerator, __int128 denominator)
{
    constexpr std::int64_t limit = std::int64_t{1} << 56;
    MXF_ENFORCE(denominator > 0, Exceptions::InvalidValue, "A position or rate cannot be computed with.");
    // Integer division truncates toward zero, so a negative remainder takes one more off: -7 / 2
    // gives -3 with remainder -1, and so -4. This holds only for a positive denominator, hence the
    // check above.
    const __int128 quotient = numerator / denominator - (numerator % denominator < 0 ? 1 : 0);
    return static_cast<std::int64_t>(std::clamp<__int128>(quotient, -limit, limit));
}

} // namespace

std::vector<ContainerTrack> describeTracks(const SourcePackage& package)
{
    std::vector<ContainerTrack> tracks;
    // One unusable track makes the whole call throw; no partial list is returned.
    for (const TimelineTrack* timeline : getAllEssenceTracks(package))
        tracks.push_back(describe(package, *timeline));
    return tracks;
}

std::uint32_t trackNumberOf(const KLV::Key& key)
{
    return DataIO::ByteReader(key.bytes()).skip(KLV::keySize - sizeof(std::uint32_t)).u32();
}

// One second at 30000/1001 is 29.97 units, which gives 29. The products are formed in 128 bits,
// since a 64-bit numerator times a rate could overflow 64.
std::int64_t unitsWithin(const Rational64& seconds, const Rational32& rate)
{
    return floorOfQuotient(__int128{seconds.numerator()} * rate.numerator(),
                           __int128{seconds.denominator()} * rate.denominator());
}

std::int64_t nearestUnits(const Rational64& seconds, const Rational32& rate)
{
    const __int128 denominator = __int128{seconds.denominator()} * rate.denominator();
    // Adds half a unit before rounding down, with both sides doubled to stay in integers. One
    // second at 30000/1001 gives (60000 + 1001) / 2002, so 30. An exact half goes up.
    return floorOfQuotient(__int128{seconds.numerator()} * rate.numerator() * 2 + denominator, denominator * 2);
}

// The result is an exact fraction: 30 units at 30000/1001 are 1001/1000 seconds. The rate must not
// be zero.
Rational64 secondsOf(std::int64_t units, const Rational32& rate)
{
    return Rational64(units) / Rational64(rate);
}

bool isUsableRate(const Rational32& rate)
{
    // Both parts are tested, so the 0 that stands in for a missing rate is refused, as are
    // negative ones.
    return rate.numerator() > 0 && rate.denominator() > 0;
}

} // namespace MXF::SDK::MXFIO
