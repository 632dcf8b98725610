/*
 * Builds the file descriptor for one essence track in two steps: a provider supplies the defaults
 * of the track's media family, then a visitor made from the track is dispatched on the result. The
 * track type selects the data, sound or picture branch. The picture branch asks family predicates
 * one after another and, for AVC-Intra and JFIF, narrows the encoding to a compression class
 * through the constant tables. Sound formats, encodings and bit rates that end up without a
 * provider or class raise an exception instead of getting a generic descriptor. Nothing is kept
 * between calls.
 */
#include "AAF/AAFDescriptorCreator.h"

#include "AAF/DescriptorProviderCalls.h"
#include "AAF/MetadataTranslationVisitor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "Utilities/Media/EncodingLabel.h"
#include "Utilities/Media/Labels.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "platform/AAF/Descriptors/Providers.h"

#include <algorithm>
#include <string>

namespace Vantrel::AAF {

namespace {

namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
using namespace DescriptorProviderCalls;
using Picture = PictureTrackInfoHandler;
using Sound = SoundTrackInfoHandler;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;
using Providers::AVCIntraClass;

// One entry of a constant lookup table. It stays an aggregate so that the tables below can be
// constexpr and written as plain brace lists.
template <class Key, class Value>
struct Row {
    Key key;
    Value value;
};

/// The value of the key's row; nothing without one.
template <class Key, class Value, std::size_t size>
std::optional<Value> lookUp(const Row<Key, Value> (&rows)[size], Key key)
{
    // A linear scan in which the first matching row wins, so keys should be unique within a table.
    // Key is deduced from both the table and the argument, so the argument must have exactly the
    // table's key type: a std::wstring does not compile against xavc4KClasses, a std::wstring_view
    // does.
    const auto found = std::find_if(std::begin(rows), std::end(rows), [&](const auto& row) { return row.key == key; });
    return found == std::end(rows) ? std::nullopt : std::optional(found->value);
}

// AVC-Intra and XAVC-Intra of the same number share a class here; avcIntraDescriptor tells the two
// families apart afterwards by choosing the provider. The unconstrained 4:2:2 encoding has no row
// because its class depends on the bit rate.
constexpr Row<Encoding, AVCIntraClass> intraClasses[] = {
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50, AVCIntraClass::Class50},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_100, AVCIntraClass::Class100},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_50, AVCIntraClass::Class50},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100, AVCIntraClass::Class100},
};

// Keys are compared as whole strings with the result of labelBase, so a spelling that differs in
// one character finds no class. CBG and VBR variants lead to the same class.
constexpr Row<std::wstring_view, AVCIntraClass> xavc4KClasses[] = {
    {L"XAVC-Intra 300-CBG", AVCIntraClass::Class300},
    {L"XAVC-Intra 300-VBR", AVCIntraClass::Class300},
    {L"XAVC-Intra 480-CBG", AVCIntraClass::Class480},
    {L"XAVC-Intra 480-VBR", AVCIntraClass::Class480},
};

/// An AAF describes existing JFIF media only where the class alone gives the raster.
constexpr Row<Encoding, Providers::JFIFClass> jfifClasses[] = {
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, Providers::JFIFClass::Ratio10To1},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, Providers::JFIFClass::Ratio10To1m},
    {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, Providers::JFIFClass::Ratio15To1s},
};

/// Sets the coding label that the family's provider leaves open.
template <class Descriptor>
Descriptor_ptr withEssenceCoding(std::shared_ptr<Descriptor> descriptor, const PictureTrackInfo& picture,
                                 const wchar_t* family)
{
    const std::optional<MXF::SDK::Types::UniversalLabel> essenceCodingUL =
        Utilities::Media::PictureEssenceCodingMapping::computeEssenceCoding(picture);
    // The optional is dereferenced just below, so a picture without a computable label has to stop
    // here. The family name serves the message alone.
    KIV_ENFORCE(essenceCodingUL.has_value(), InvalidFormat,
                L"Failed to compute picture essence coding label for " << family << L" essence.");
    descriptor->pictureEssenceCoding(*essenceCodingUL);
    return descriptor;
}

Descriptor_ptr soundDescriptor(const SoundTrackInfo& sound)
{
    // The descriptor's rate is the audio sampling rate, not the edit rate that the picture
    // providers receive.
    const Moravel::Rational32 samplingRate = rateOf(sound.m_audioSamplingRate);
    const std::uint32_t bits = sound.m_quantizationBits;
    const std::uint32_t channels = sound.m_channelsCount;
    // Within PCM the wrapping decides: ST 331 is refused, ST 382 gives the AES3 descriptor, and
    // every other wrapping value falls through to plain PCM. A new wrapping that needs its own
    // descriptor must therefore be tested before the last return.
    if (Sound::isPCMAudio(sound)) {
        KIV_ENFORCE(sound.m_soundEssenceWrapping != SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST331,
                    InvalidFormat, L"Creating an AAF for ST-331 wrapped uncompressed audio is not supported.");
        if (sound.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382)
            return Providers::AES3DescriptorProvider(samplingRate, bits, channels);
        return Providers::PCMDescriptorProvider(samplingRate, bits, channels);
    }
    if (Sound::isMPEG1Audio(sound))
        return mpeg1AudioDescriptor(sound, L"MPEGAudioData is expected to be non-null and to have MPEG audio bitrate "
                                           L"set for MPEG sound track info.");
    if (Sound::isDolbyEAudio(sound))
        return Providers::AES3DolbyEDescriptorProvider(samplingRate, bits, channels);
    KIV_THROW(InvalidFormat, L"Sound track essence encoding wrapping to Zuvo OpAtom is not supported.");
}

/// 4:2:2 without constraints is described by the 4K class whose maximum bit rate it has, or comes nearest to.
Descriptor_ptr xavc4KDescriptor(const PictureTrackInfo& picture)
{
    namespace AVCIntraUtils = Utilities::AVCIntraUtils;
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    std::wstring label;
    // A maximum bit rate that belongs to a profile gives the label directly. Otherwise a matching
    // profile rate is sought for the track's maximum and, if that finds none, for its average bit
    // rate. If both fail, the label stays empty.
    if (AVCIntraUtils::hasXAVC4KIntraProfileMaxBitRate(picture)) {
        label = AVCIntraUtils::computeLabelForXAVC4KIntraProfileMaxBitRate(picture.m_maxBitRate);
    } else {
        std::optional<std::uint64_t> maximum =
            AVCIntraUtils::getMatchingXAVC4KIntraProfileMaxBitRate(rate, picture.m_maxBitRate);
        if (!maximum)
            maximum = AVCIntraUtils::getMatchingXAVC4KIntraProfileMaxBitRate(rate, picture.m_videoBitRate);
        if (maximum)
            label = AVCIntraUtils::computeLabelForXAVC4KIntraProfileMaxBitRate(*maximum);
    }

    // The label must pass the profile check before its base is looked up, and both a failed check
    // and a missing row end in the exception below. A label with the base "XAVC-Intra 480-VBR",
    // for example, yields Class480.
    const std::optional<AVCIntraClass> intraClass = AVCIntraUtils::isXAVC4KIntraProfile(picture, label)
                                                        ? lookUp(xavc4KClasses, Utilities::labelBase(label))
                                                        : std::nullopt;
    if (!intraClass) {
        KIV_THROW(InvalidFormat, L"Cannot determine AVC-Intra compression class from 4:2:2 unconstrained encoding "
                                 L"having max bit rate of "
                                     << picture.m_maxBitRate << L" and average bit rate of " << picture.m_videoBitRate
                                     << L".");
    }
    // Unlike the calls in avcIntraDescriptor, this one passes no stored raster, and the coding
    // label is computed from the picture.
    return withEssenceCoding(Providers::AVCIntraDescriptorProvider(rate, *intraClass), picture, L"AVC-Intra");
}

Descriptor_ptr avcIntraDescriptor(const PictureTrackInfo& picture)
{
    const Encoding encoding = picture.m_pictureEssenceEncoding;
    // This has to come before the table lookup, which has no row for the unconstrained encoding
    // and would reject it.
    if (encoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_422_UNCONSTRAINED)
        return xavc4KDescriptor(picture);
    const std::optional<AVCIntraClass> intraClass = lookUp(intraClasses, encoding);
    if (!intraClass)
        KIV_THROW(InvalidFormat,
                  L"Unexpected AVC-Intra picture essence encoding: " << static_cast<std::int32_t>(encoding) << L".");
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    if (Picture::isXAVCIntra(picture))
        return Providers::XAVCIntraDescriptorProvider(rate, *intraClass, storedRasterOf(picture));
    return Providers::AVCIntraDescriptorProvider(rate, *intraClass, storedRasterOf(picture));
}

Descriptor_ptr jfifDescriptor(const PictureTrackInfo& picture)
{
    const Encoding encoding = picture.m_pictureEssenceEncoding;
    // MJPEG format A is also routed here by pictureDescriptor; having no row, it ends in the
    // exception like the other JFIF encodings that the table omits.
    const std::optional<Providers::JFIFClass> jfifClass = lookUp(jfifClasses, encoding);
    if (!jfifClass)
        KIV_THROW(InvalidFormat,
                  L"Unsupported JFIF picture essence encoding: " << static_cast<std::int32_t>(encoding) << L".");
    return Providers::JFIFDescriptorProvider(rateOf(picture.m_editRate), *jfifClass, picture.m_frameLayout);
}

Descriptor_ptr pictureDescriptor(const PictureTrackInfo& picture)
{
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    // The first family that matches wins, so the order of these tests matters wherever a picture
    // could satisfy two predicates. Put a narrower family ahead of a broader one.
    if (Picture::isAVCIntra(picture) || Picture::isXAVCIntra(picture))
        return avcIntraDescriptor(picture);
    if (Picture::isD10Compatible(picture))
        return Providers::D10DescriptorProvider(rate, videoBitRate32(picture));
    if (Picture::isQvxHD(picture) || Picture::isQvxHR(picture)) {
        const bool isRGB = Picture::colorModel(picture) == COLORMODEL_RGB;
        return withEssenceCoding(Providers::VC3DescriptorProvider(rate, isRGB), picture, L"VC3");
    }
    if (Picture::isDV(picture)) {
        // A DV picture without a DV class is refused at once and is not offered to the families
        // below.
        if (const std::optional<Providers::DVClass> dvClass = dvClassOf(picture))
            return Providers::DVDescriptorProvider(rate, *dvClass);
        refuseEncoding(picture);
    }
    if (Picture::isH264(picture))
        return Providers::H264ProxyDescriptorProvider(rate, videoBitRate32(picture), storedRasterOf(picture),
                                                      picture.m_vcid);
    if (Picture::isJFIF(picture) ||
        picture.m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A)
        return jfifDescriptor(picture);
    if (Picture::isXDCAM(picture) || Picture::isXDCAMLike(picture))
        return mpeg2LongGOPDescriptor(picture);
    if (Picture::isAVCLongGOP(picture))
        return withEssenceCoding(Providers::AVCLongDescriptorProvider(rate), picture, L"AVC Long-GOP");
    // No return follows, so this relies on refuseEncoding leaving by an exception, as does the DV
    // branch.
    refuseEncoding(picture);
}

} // namespace

std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>
AAFDescriptorCreator::createTrackDescriptor(const EssenceTrackInfo& trackInfo) const
{
    Descriptor_ptr descriptor;
    // The type tag and the object's real class must agree: the casts are to references, so a
    // mismatch throws std::bad_cast rather than giving a null pointer.
    switch (trackInfo.m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA:
        descriptor = dataDescriptor(dynamic_cast<const DataTrackInfo&>(trackInfo));
        break;
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
        descriptor = soundDescriptor(dynamic_cast<const SoundTrackInfo&>(trackInfo));
        break;
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        descriptor = pictureDescriptor(dynamic_cast<const PictureTrackInfo&>(trackInfo));
        break;
    default: KIV_THROW(TypeNotSupported, L"Unable to create descriptor for track with id " << trackInfo.m_trackID);
    }
    // The media exists already, so the track's description of it is complete and wins over the family's defaults.
    MetadataTranslationVisitor(trackInfo).dispatch(*descriptor);
    return descriptor;
}

} // namespace Vantrel::AAF
