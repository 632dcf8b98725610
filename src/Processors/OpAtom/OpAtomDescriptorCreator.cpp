/*
 * Picks the descriptor provider that fits one track's essence and returns the descriptor that it
 * makes. Control enters at `createTrackDescriptor`, which splits by track type; a picture track
 * then goes through a chain of family tests, and the families with choices of their own have a
 * helper for them. Nothing is kept between calls: each function works from the track info passed
 * to it, so the result rests on that alone. A track type, encoding or colour model that has no
 * match is refused, not given some general descriptor.
 */
#include "Processors/OpAtom/OpAtomDescriptorCreator.h"

#include "AAF/DescriptorProviderCalls.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SignalStandard.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "Utilities/Media/Labels.h"
#include "platform/AAF/Descriptors/Providers.h"

#include <algorithm>

namespace Vantrel::Processors::OpAtom {

namespace {

namespace Moravel = Moravel14::Zuvo::Generic;
namespace Providers = Moravel::Descriptors::Providers;
using namespace AAF::DescriptorProviderCalls;
using Picture = PictureTrackInfoHandler;
using Sound = SoundTrackInfoHandler;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;

// The encoding is looked at before the wrapping, and the wrapping counts for uncompressed sound
// alone. MPEG-1 and Dolby E are recognised by the handler's tests, and what passes none of these
// is refused at the end.
Descriptor_ptr soundDescriptor(const SoundTrackInfo& sound)
{
    const Moravel::Rational32 samplingRate = rateOf(sound.m_audioSamplingRate);
    const std::uint32_t bits = sound.m_quantizationBits;
    const std::uint32_t channels = sound.m_channelsCount;
    if (sound.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED) {
        if (sound.m_soundEssenceWrapping == SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382)
            return Providers::AES3DescriptorProvider(samplingRate, bits, channels);
        // Uncompressed sound in any wrapping other than AES3 lands here; an unexpected wrapping is
        // therefore described as PCM and raises no error.
        return Providers::PCMDescriptorProvider(samplingRate, bits, channels);
    }
    if (Sound::isMPEG1Audio(sound))
        return mpeg1AudioDescriptor(sound, L"MPEGAudioData is expected to be non-null and to have MPEG audio bitrate "
                                           L"set is expected to be set for MPEG sound track info.");
    if (Sound::isDolbyEAudio(sound))
        return Providers::AES3DolbyEDescriptorProvider(samplingRate, bits, channels);
    KIV_THROW(InvalidFormat, L"Sound track essence encoding wrapping to Zuvo OpAtom is not supported.");
}

// Takes both AVC-Intra and XAVC Intra, as `pictureDescriptor` sends both here. XAVC is tested
// first and returns at once, so the bit rate step below applies to the other family only.
Descriptor_ptr avcIntraDescriptor(const PictureTrackInfo& picture)
{
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    const bool rp2027 = Utilities::AVCIntraUtils::rp2027Constrained(picture);
    if (Picture::isXAVCIntra(picture))
        return Providers::XAVCIntraDescriptorProvider(rate, rp2027);

    const auto descriptor = Providers::AVCIntraDescriptorProvider(rate, rp2027);
    if (Utilities::AVCIntraUtils::hasSonyXAVCIntra4KBitRate(picture)) {
        // The descriptor's field has 32 bits. Without this check the cast below would wrap
        // silently: 4294967296 would be stored as 0, while 4294967295 still fits.
        if (picture.m_maxBitRate > UINT32_MAX)
            KIV_THROW(InvalidType, L"Type size exceeded when converting from unsigned value.");
        // Points into the descriptor just made, so setting the bit rate through it changes what is
        // returned. A descriptor without this part is an error, since the rate would have no place
        // to go.
        auto* avc = Moravel::Descriptors::firstSubDescriptor<Moravel::Descriptors::AVCSubDescriptor>(*descriptor);
        KIV_ENFORCE(avc != nullptr, InvalidState, L"The AVC-Intra descriptor has no AVC sub-descriptor.");
        avc->avcMaximumBitrate(static_cast<std::uint32_t>(picture.m_maxBitRate));
    }
    return descriptor;
}

Descriptor_ptr dvDescriptor(const PictureTrackInfo& picture)
{
    const std::optional<Providers::DVClass> dvClass = dvClassOf(picture);
    // The dereference below relies on `refuseEncoding` not returning when there is no class.
    if (!dvClass)
        refuseEncoding(picture);
    return Providers::DVDescriptorProvider(rateOf(picture.m_editRate), *dvClass);
}

// Matters for tracks whose colour model is not YUV: these four encodings then mean XYZ, and the
// other J2K encodings RGB.
bool isDigitalCinemaProfile(Encoding encoding)
{
    return encoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_DIGITAL_CINEMA ||
           encoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_UNDEFINED_DIGITAL_CINEMA ||
           encoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_2K_DIGITAL_CINEMA ||
           encoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_J2K_AMD_4K_DIGITAL_CINEMA;
}

Descriptor_ptr j2kDescriptor(const PictureTrackInfo& picture)
{
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    // Interlaced J2K is described by its stored raster, without a colour model. It leaves before
    // the check below, so it may come without CompressedData.
    if (Picture::interlaced(picture))
        return Providers::J2KDescriptorProvider(rate, storedRasterOf(picture));
    KIV_ENFORCE(picture.m_compressedData.has_value(), InvalidStructure,
                L"J2K picture track info shall have non-empty CompressedData struct.");
    // YUV is tested first and wins over the encoding: a digital cinema track marked YUV gets YUV,
    // the same track marked RGB gets XYZ. Outside digital cinema whatever is not YUV becomes RGB,
    // an unknown model included.
    const Providers::J2KColorModel model =
        picture.m_compressedData->m_colorModel == COLORMODEL_YUV   ? Providers::J2KColorModel::YUV
        : isDigitalCinemaProfile(picture.m_pictureEssenceEncoding) ? Providers::J2KColorModel::XYZ
                                                                   : Providers::J2KColorModel::RGB;
    return Providers::J2KDescriptorProvider(rate, model);
}

Descriptor_ptr jfifDescriptor(const PictureTrackInfo& picture)
{
    constexpr struct {
        Encoding encoding;
        Providers::JFIFClass jfifClass;
    } classes[] = {
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1, Providers::JFIFClass::Ratio10To1},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_10_1M, Providers::JFIFClass::Ratio10To1m},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_14_1, Providers::JFIFClass::Ratio14To1},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_JFIF_15_1S, Providers::JFIFClass::Ratio15To1s},
    };
    const Encoding encoding = picture.m_pictureEssenceEncoding;
    // The table is also the list of what is accepted: an encoding without a row is refused, with
    // its number in the message.
    const auto found = std::find_if(std::begin(classes), std::end(classes),
                                    [&](const auto& entry) { return entry.encoding == encoding; });
    if (found == std::end(classes))
        KIV_THROW(InvalidFormat,
                  L"Unsupported JFIF picture essence encoding: " << static_cast<std::int32_t>(encoding) << L".");

    // The edit rate settles the raster for every class but 14:1. That one needs the signal
    // standard, and takes two: 525-line progressive gives 480, 625-line progressive gives 576, and
    // any other is refused.
    Providers::JFIFRasterKind rasterKind = Providers::JFIFRasterKind::ByEditRate;
    if (found->jfifClass == Providers::JFIFClass::Ratio14To1) {
        const SignalStandard signal = Picture::signalStandard(picture);
        if (signal == SignalStandard::kSS_525_60_P)
            rasterKind = Providers::JFIFRasterKind::Progressive480;
        else if (signal == SignalStandard::kSS_625_50_P)
            rasterKind = Providers::JFIFRasterKind::Progressive576;
        else
            KIV_THROW(InvalidFormat, L"Unsupported JFIF signal standard '" << signal << L"'.");
    }
    return Providers::JFIFDescriptorProvider(rateOf(picture.m_editRate), found->jfifClass, picture.m_frameLayout,
                                             rasterKind);
}

Descriptor_ptr qvxUncompressedDescriptor(const PictureTrackInfo& picture)
{
    const ColorModel model = Picture::colorModel(picture);
    // An unknown model counts as RGB if the track has alpha. Unknown without alpha is refused
    // below, and YUV stays YUV with or without alpha.
    const bool isRGB = model == COLORMODEL_RGB || (model == COLORMODEL_UNKNOWN && Picture::hasAlpha(picture));
    if (model != COLORMODEL_YUV && !isRGB)
        KIV_THROW(InvalidFormat,
                  L"Unsupported ColorModel '" << Kiv::Basic::enumToWString(model) << L"' for QvxUncompressed.");
    return Providers::QvxUncompressedDescriptorProvider(rateOf(picture.m_editRate), isRGB);
}

// The first test that holds decides, so where two families could both match, their order here is
// part of the result. Put a new family ahead of any broader test that would also accept it.
Descriptor_ptr pictureDescriptor(const PictureTrackInfo& picture)
{
    const Moravel::Rational32 rate = rateOf(picture.m_editRate);
    if (Picture::isAVCIntra(picture) || Picture::isXAVCIntra(picture))
        return avcIntraDescriptor(picture);
    if (Picture::isD10Compatible(picture))
        return Providers::D10DescriptorProvider(rate, videoBitRate32(picture));
    // Only an explicit RGB model sets the flag; an unknown one is described as not RGB.
    if (Picture::isQvxHD(picture) || Picture::isQvxHR(picture))
        return Providers::VC3DescriptorProvider(rate, Picture::colorModel(picture) == COLORMODEL_RGB);
    if (Picture::isDV(picture))
        return dvDescriptor(picture);
    if (Picture::isH264(picture))
        return Providers::H264ProxyDescriptorProvider(rate, videoBitRate32(picture), storedRasterOf(picture),
                                                      picture.m_vcid);
    if (Picture::isJ2K(picture))
        return j2kDescriptor(picture);
    if (Picture::isJFIF(picture) ||
        picture.m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MJPEG_FORMAT_A)
        return jfifDescriptor(picture);
    if (Picture::isXDCAM(picture) || Picture::isXDCAMLike(picture))
        return mpeg2LongGOPDescriptor(picture);
    if (Picture::isAVCLongGOP(picture))
        return Providers::AVCLongDescriptorProvider(rate);
    if (Picture::isQvxUncompressed(picture))
        return qvxUncompressedDescriptor(picture);
    // Ends the function without a return value, which holds because `refuseEncoding` does not come
    // back.
    refuseEncoding(picture);
}

} // namespace

std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>
OpAtomDescriptorCreator::createTrackDescriptor(const EssenceTrackInfo& trackInfo) const
{
    // `m_trackType` and the object's class must agree: the casts are to references, so a mismatch
    // throws `std::bad_cast` and gives no descriptor.
    switch (trackInfo.m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA: return dataDescriptor(dynamic_cast<const DataTrackInfo&>(trackInfo));
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND: return soundDescriptor(dynamic_cast<const SoundTrackInfo&>(trackInfo));
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        return pictureDescriptor(dynamic_cast<const PictureTrackInfo&>(trackInfo));
    // Other track types leave the switch and reach the throw below, which names the type.
    default: break;
    }
    KIV_THROW(InvalidFormat, L"Cannot create descriptor for track of essence kind: "
                                 << Kiv::Basic::enumToWString(trackInfo.m_trackType) << L".");
}

} // namespace Vantrel::Processors::OpAtom
