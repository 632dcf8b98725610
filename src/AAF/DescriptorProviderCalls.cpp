/*
 * Turns track models into file descriptors by calling the library's descriptor providers. Small
 * helpers convert rates, bit rate and stored raster into the types that the providers take. The
 * builders for data, MPEG-1 audio and long-GOP MPEG-2 choose the provider's arguments from the
 * track's encoding and, for the latter two, adjust the returned descriptor before handing it on.
 * No state is kept between calls.
 */
#include "AAF/DescriptorProviderCalls.h"

#include "Kiv/Assert.h"
#include "Kiv/Basic/EnumHelper.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/Media/Labels.h"

#include <algorithm>

namespace Vantrel::AAF::DescriptorProviderCalls {

namespace Providers = Moravel14::Zuvo::Generic::Descriptors::Providers;
using Encoding = PictureTrackInfo::PictureEssenceEncoding;

Moravel14::Zuvo::Generic::Rational32 rateOf(const MXF::SDK::Templates::Rational<int>& rate)
{
    return {rate.numerator(), rate.denominator()};
}

std::uint32_t videoBitRate32(const PictureTrackInfo& picture)
{
    // 4294967295 still passes; 4294967296 throws, where the bare cast would wrap it to 0.
    KIV_ENFORCE(picture.m_videoBitRate <= UINT32_MAX, InvalidCast,
                L"Type size exceeded when converting from unsigned value.");
    return static_cast<std::uint32_t>(picture.m_videoBitRate);
}

Providers::StoredRaster storedRasterOf(const PictureTrackInfo& picture)
{
    return {picture.m_storedWidth, picture.m_storedHeight, picture.m_frameLayout};
}

Descriptor_ptr dataDescriptor(const DataTrackInfo& data)
{
    switch (data.m_dataEssenceEncodingFamily) {
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC:
        return Providers::DataDescriptorProvider(rateOf(data.m_editRate), Providers::DataKind::ANC);
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI:
        return Providers::DataDescriptorProvider(rateOf(data.m_editRate), Providers::DataKind::VBI);
    default: KIV_THROW(InvalidFormat, L"Data track essence encoding wrapping to Zuvo OpAtom is not supported.");
    }
}

Descriptor_ptr mpeg1AudioDescriptor(const SoundTrackInfo& sound, const wchar_t* missingBitRate)
{
    // Both the audio data and the bit rate inside it may be absent, and both are tested before the
    // dereferences below. The caller's text becomes the error message, so each caller can word its
    // own failure.
    KIV_ENFORCE(sound.m_mpegAudioData && sound.m_mpegAudioData->m_mpegAudioBitrate, InvalidStructure, missingBitRate);
    // Sound is described at its audio sampling rate, whereas the data and MPEG-2 builders pass the
    // track's edit rate.
    const auto descriptor = Providers::MPEG1Layer2DescriptorProvider(
        rateOf(sound.m_audioSamplingRate), *sound.m_mpegAudioData->m_mpegAudioBitrate, sound.m_channelsCount);
    // The provider's coding is that of Layer II, which a Layer III stream must not be read back as.
    if (sound.m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_MPEG1_LAYER3)
        descriptor->soundEssenceCompression(Utilities::EssenceUtilities::Labels::MPEG1_LAYER3_SOUND_ESSENCE_CODING);
    return descriptor;
}

std::optional<Providers::DVClass> dvClassOf(const PictureTrackInfo& picture)
{
    // Each encoding has one row, so the order of rows does not matter. An encoding without a row
    // gives nullopt rather than an exception, which leaves the decision to the caller.
    constexpr struct {
        Encoding encoding;
        Providers::DVClass dvClass;
    } classes[] = {
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_IEC_DV, Providers::DVClass::IEC},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_25, Providers::DVClass::DVBased25},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_50, Providers::DVClass::DVBased50},
        {PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_DV_BASED_100, Providers::DVClass::DVBased100},
    };
    const auto found = std::find_if(std::begin(classes), std::end(classes),
                                    [&](const auto& row) { return row.encoding == picture.m_pictureEssenceEncoding; });
    return found == std::end(classes) ? std::nullopt : std::optional(found->dvClass);
}

Descriptor_ptr mpeg2LongGOPDescriptor(const PictureTrackInfo& picture)
{
    using Profile = Providers::MPEG2Profile;
    using Level = Providers::MPEG2Level;
    // These starting values hold for every encoding that the switch leaves alone, and none is
    // refused here, so an encoding with another profile or level needs its own case. XDCAM_HD_35,
    // for example, changes the profile only and ends as Main at High.
    Profile profile = Profile::Profile422;
    Level level = Level::High;
    switch (picture.m_pictureEssenceEncoding) {
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MPEG2_MP_HL_LONG_GOP:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_18:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_35:
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35: profile = Profile::Main; break;
    // A 1440 by 1088 raster ends as Main at High1440. Frame layout 0 with 1920 by 544 keeps the
    // starting values; a difference in one of the three fields is enough to lose them.
    case PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_HD_25:
        // 1440 wide in two fields, unless it is stored as one full-width frame.
        if (picture.m_frameLayout != 0 || picture.m_storedWidth != 1920 || picture.m_storedHeight != 544) {
            profile = Profile::Main;
            level = Level::High1440;
        }
        break;
    default: break;
    }

    // The provider receives the stored raster unchanged, and only the sampled height is corrected
    // afterwards: 1088, which is 68 times 16, becomes 1080, and 544, which is 34 times 16, becomes
    // 540. Other heights stay.
    const auto descriptor = Providers::MPEG2LGOPDescriptorProvider(rateOf(picture.m_editRate), profile, level,
                                                                   videoBitRate32(picture), storedRasterOf(picture));
    // Coded heights are multiples of 16; the sampled picture is not.
    if (descriptor->sampledHeight() == 1088u)
        descriptor->sampledHeight(1080u);
    else if (descriptor->sampledHeight() == 544u)
        descriptor->sampledHeight(540u);
    return descriptor;
}

// Being declared noreturn, it can end a function that returns a value without a return statement
// after it.
void refuseEncoding(const PictureTrackInfo& picture)
{
    KIV_THROW(InvalidFormat, L"Cannot create descriptor for media with essence encoding: "
                                 << Kiv::Basic::enumToWString(picture.m_pictureEssenceEncoding) << L".");
}

} // namespace Vantrel::AAF::DescriptorProviderCalls
