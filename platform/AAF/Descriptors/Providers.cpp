#include "platform/AAF/Descriptors/Providers.h"

#include "platform/AAF/Descriptors/JFIFFormats.h"
#include "platform/MXF/Essence/Picture/D10.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Types/FrameLayout.h"

#include <algorithm>

namespace Moravel14::Zuvo::Generic::Descriptors::Providers {
namespace {

namespace GenericContainer = MXF::SDK::GenericContainer;
using GenericContainer::containerLabel;
using GenericContainer::pictureCodingLabel;

constexpr UniversalLabel mpegContainer = containerLabel(0x02, 0x04, 0x60, 0x01);
constexpr UniversalLabel avcContainer = containerLabel(0x0A, 0x10, 0x60, 0x01);

struct Sampling {
    std::uint32_t depth;
    std::uint32_t horizontal;
    std::uint32_t vertical;
};

constexpr Sampling sampling420{8, 2, 2};
constexpr Sampling sampling422{8, 2, 1};
constexpr Sampling sampling411{8, 4, 1};

bool is50Hz(const Rational32& editRate)
{
    return editRate == 25 || editRate == 50;
}

template <class Descriptor>
std::shared_ptr<Descriptor> fileDescriptor(const Rational32& sampleRate, const UniversalLabel& container)
{
    std::shared_ptr<Descriptor> descriptor = create<Descriptor>();
    descriptor->sampleRate(sampleRate);
    descriptor->essenceContainer(container);
    return descriptor;
}

template <class Descriptor>
std::shared_ptr<Descriptor> pcm(const UniversalLabel& container, const Rational32& samplingRate, std::uint32_t bits,
                                std::uint32_t channels)
{
    auto descriptor = fileDescriptor<Descriptor>(samplingRate, container);
    const std::uint32_t blockAlign = channels * ((bits + 7) / 8);
    descriptor->audioSamplingRate(samplingRate);
    descriptor->locked(true);
    descriptor->channelCount(channels);
    descriptor->quantizationBits(bits);
    descriptor->blockAlign(static_cast<std::uint16_t>(blockAlign));
    descriptor->avgBps(static_cast<std::uint32_t>(round(Rational64(samplingRate) * Rational64(blockAlign))));
    return descriptor;
}

template <class Descriptor = CDCIDescriptor>
std::shared_ptr<Descriptor> cdci(const Rational32& editRate, const UniversalLabel& container,
                                 const UniversalLabel& coding, const Sampling& sampling)
{
    auto descriptor = fileDescriptor<Descriptor>(editRate, container);
    descriptor->pictureEssenceCoding(coding);
    descriptor->componentDepth(sampling.depth);
    descriptor->horizontalSubsampling(sampling.horizontal);
    descriptor->verticalSubsampling(sampling.vertical);
    return descriptor;
}

using ComponentCodes = std::array<std::uint8_t, 3>;

constexpr ComponentCodes rgbCodes{'R', 'G', 'B'};
constexpr ComponentCodes xyzCodes{0xD8, 0xD9, 0xDA};

PictureDescriptor_ptr rgba(const Rational32& editRate, const UniversalLabel& container, const UniversalLabel& coding,
                           const ComponentCodes& codes, std::uint8_t depth)
{
    RGBALayout layout;
    for (std::size_t i = 0; i < codes.size(); ++i)
        layout.set(i, codes[i], depth);
    const auto descriptor = fileDescriptor<RGBADescriptor>(editRate, container);
    descriptor->pictureEssenceCoding(coding);
    descriptor->pixelLayout(layout);
    return descriptor;
}

PictureDescriptor_ptr withRaster(PictureDescriptor_ptr descriptor, const StoredRaster& raster)
{
    if (raster.width != 0) {
        descriptor->frameLayout(raster.frameLayout);
        descriptor->storedWidth(raster.width);
        descriptor->storedHeight(raster.height);
        descriptor->sampledWidth(raster.width);
        descriptor->sampledHeight(raster.height);
    }
    return descriptor;
}

PictureDescriptor_ptr avc(const Rational32& editRate, const UniversalLabel& coding, const Sampling& sampling)
{
    constexpr std::uint8_t unknownDelay = 0xFF;
    const auto descriptor = cdci(editRate, avcContainer, coding, sampling);
    addSubDescriptor<AVCSubDescriptor>(*descriptor).avcDecodingDelay(unknownDelay);
    return descriptor;
}

PictureDescriptor_ptr withEightSlices(PictureDescriptor_ptr descriptor)
{
    firstSubDescriptor<AVCSubDescriptor>(*descriptor)->zuvoSliceCount(8);
    return descriptor;
}

/// The last byte of an RP 2027 label.
std::uint32_t rp2027Raster(const Rational32& editRate, const StoredRaster& raster)
{
    const bool isProgressive = raster.frameLayout == Structural::FRAME_LAYOUT_FULL_FRAME;
    return (raster.height == 720 ? 8 : isProgressive ? 3 : 1) + (is50Hz(editRate) ? 1 : 0);
}

struct DVRow {
    DVClass dvClass;
    bool is50Hz;
    bool isProgressive;
    std::uint8_t containerItem;
    std::uint32_t codingItem;
    Sampling sampling;
};

constexpr DVRow dvRows[] = {
    {DVClass::IEC, false, false, 0x01, 0x02010100, sampling411},
    {DVClass::IEC, true, false, 0x02, 0x02010200, sampling420},
    {DVClass::DVBased25, false, false, 0x40, 0x02020100, sampling411},
    {DVClass::DVBased25, true, false, 0x41, 0x02020200, sampling411},
    {DVClass::DVBased50, false, false, 0x50, 0x02020300, sampling422},
    {DVClass::DVBased50, true, false, 0x51, 0x02020400, sampling422},
    {DVClass::DVBased100, false, false, 0x60, 0x02020500, sampling422},
    {DVClass::DVBased100, true, false, 0x61, 0x02020600, sampling422},
    {DVClass::DVBased100, false, true, 0x62, 0x02020700, sampling422},
    {DVClass::DVBased100, true, true, 0x63, 0x02020800, sampling422},
};

constexpr UniversalLabel j2kCoding = pictureCodingLabel(0x07, 0x03010100);

} // namespace

DataDescriptor_ptr DataDescriptorProvider(const Rational32& editRate, DataKind kind)
{
    if (kind == DataKind::ANC)
        return fileDescriptor<ANCDataEssenceDescriptor>(editRate, containerLabel(0x09, 0x0E, 0x00));
    return fileDescriptor<VBIDataEssenceDescriptor>(editRate, containerLabel(0x09, 0x0D, 0x00));
}

SoundDescriptor_ptr PCMDescriptorProvider(const Rational32& samplingRate, std::uint32_t bits, std::uint32_t channels)
{
    return pcm<WaveAudioEssenceDescriptor>(containerLabel(0x01, 0x06, 0x02), samplingRate, bits, channels);
}

SoundDescriptor_ptr AES3DescriptorProvider(const Rational32& samplingRate, std::uint32_t bits, std::uint32_t channels)
{
    return pcm<AES3AudioEssenceDescriptor>(containerLabel(0x01, 0x06, 0x04), samplingRate, bits, channels);
}

SoundDescriptor_ptr AES3DolbyEDescriptorProvider(const Rational32& samplingRate, std::uint32_t bits,
                                                 std::uint32_t channels)
{
    SoundDescriptor_ptr descriptor = AES3DescriptorProvider(samplingRate, bits, channels);
    descriptor->soundEssenceCompression("060e2b34.04010101.04020202.03021c00"_ul);
    return descriptor;
}

SoundDescriptor_ptr MPEG1Layer2DescriptorProvider(const Rational32& samplingRate, std::uint32_t kilobitsPerSecond,
                                                  std::uint32_t channels)
{
    const auto descriptor = fileDescriptor<MPEGAudioDescriptor>(samplingRate, containerLabel(0x02, 0x04, 0x40, 0x01));
    descriptor->audioSamplingRate(samplingRate);
    descriptor->channelCount(channels);
    descriptor->quantizationBits(16);
    descriptor->soundEssenceCompression("060e2b34.04010101.04020202.03020500"_ul);
    descriptor->mpegAudioBitRate(kilobitsPerSecond);
    return descriptor;
}

PictureDescriptor_ptr AVCIntraDescriptorProvider(const Rational32& editRate, bool rp2027Constrained)
{
    // The class and the raster are left to the essence.
    return AVCIntraDescriptorProvider(editRate, rp2027Constrained ? AVCIntraClass::Class100 : AVCIntraClass::Class300);
}

PictureDescriptor_ptr AVCIntraDescriptorProvider(const Rational32& editRate, AVCIntraClass intraClass,
                                                 const StoredRaster& raster)
{
    const std::uint32_t item = intraClass == AVCIntraClass::Class50    ? 0x01322100 + rp2027Raster(editRate, raster)
                               : intraClass == AVCIntraClass::Class100 ? 0x01323100 + rp2027Raster(editRate, raster)
                                                                       : 0x01323001;
    const Sampling sampling{10, 2, intraClass == AVCIntraClass::Class50 ? 2u : 1u};
    return withRaster(avc(editRate, pictureCodingLabel(0x0A, item), sampling), raster);
}

PictureDescriptor_ptr XAVCIntraDescriptorProvider(const Rational32& editRate, bool rp2027Constrained)
{
    return withEightSlices(AVCIntraDescriptorProvider(editRate, rp2027Constrained));
}

PictureDescriptor_ptr XAVCIntraDescriptorProvider(const Rational32& editRate, AVCIntraClass intraClass,
                                                  const StoredRaster& raster)
{
    return withEightSlices(AVCIntraDescriptorProvider(editRate, intraClass, raster));
}

PictureDescriptor_ptr AVCLongDescriptorProvider(const Rational32& editRate)
{
    return avc(editRate, pictureCodingLabel(0x0D, 0x01314001), sampling420);
}

PictureDescriptor_ptr H264ProxyDescriptorProvider(const Rational32& editRate, std::uint32_t bitRate,
                                                  const StoredRaster& raster, std::uint32_t vcid)
{
    const PictureDescriptor_ptr descriptor = avc(editRate, pictureCodingLabel(0x0D, 0x01311101), sampling420);
    descriptor->zuvoVCID(vcid);
    firstSubDescriptor<AVCSubDescriptor>(*descriptor)->avcAverageBitrate(bitRate);
    return withRaster(descriptor, raster);
}

PictureDescriptor_ptr D10DescriptorProvider(const Rational32& editRate, std::uint32_t bitRate)
{
    namespace D10 = GenericContainer::D10;
    const D10::BitRateClass rateClass = bitRate == 0 ? D10::BitRateClass::None : D10::classOf(bitRate);
    const UniversalLabel coding = pictureCodingLabel(0x01, 0x01020100 | D10::variant(rateClass, editRate));
    const auto descriptor =
        cdci<MPEGVideoDescriptor>(editRate, D10::containerLabel(rateClass, editRate), coding, sampling422);
    descriptor->bitRate(bitRate);
    return withRaster(descriptor, {720, is50Hz(editRate) ? 304u : 256u, Structural::FRAME_LAYOUT_SEPARATE_FIELDS});
}

PictureDescriptor_ptr MPEG2LGOPDescriptorProvider(const Rational32& editRate, MPEG2Profile profile, MPEG2Level level,
                                                  std::uint32_t bitRate, const StoredRaster& raster)
{
    struct Variant {
        std::uint8_t profileAndLevel;
        UniversalLabel coding;
        Sampling sampling;
    };
    constexpr Variant high422{0x82, pictureCodingLabel(0x03, 0x01040300), sampling422};
    constexpr Variant highMain{0x44, pictureCodingLabel(0x03, 0x01030300), sampling420};
    constexpr Variant high1440Main{0x46, pictureCodingLabel(0x08, 0x01050300), sampling420};
    const Variant& variant = profile == MPEG2Profile::Profile422 ? high422
                             : level == MPEG2Level::High         ? highMain
                                                                 : high1440Main;

    const auto descriptor = cdci<MPEGVideoDescriptor>(editRate, mpegContainer, variant.coding, variant.sampling);
    descriptor->profileAndLevel(variant.profileAndLevel);
    descriptor->bitRate(bitRate);
    return withRaster(descriptor, raster);
}

PictureDescriptor_ptr VC3DescriptorProvider(const Rational32& editRate, bool isRGB)
{
    constexpr UniversalLabel container = containerLabel(0x0A, 0x11, 0x02);
    constexpr UniversalLabel anyCompression = pictureCodingLabel(0x0A, 0x71000000);
    return isRGB ? rgba(editRate, container, anyCompression, rgbCodes, 10)
                 : cdci(editRate, container, anyCompression, sampling422);
}

PictureDescriptor_ptr QvxUncompressedDescriptorProvider(const Rational32& editRate, bool isRGB)
{
    constexpr UniversalLabel container = containerLabel(0x0D, 0x1E, 0x02);
    constexpr UniversalLabel coding = pictureCodingLabel(0x0D, 0x03070100);
    return isRGB ? rgba(editRate, container, coding, rgbCodes, 8) : cdci(editRate, container, coding, sampling422);
}

PictureDescriptor_ptr DVDescriptorProvider(const Rational32& editRate, DVClass dvClass)
{
    const bool isProgressive = dvClass == DVClass::DVBased100 && editRate > 30;
    const DVRow& row = *std::find_if(std::begin(dvRows), std::end(dvRows), [&](const DVRow& candidate) {
        return candidate.dvClass == dvClass && candidate.is50Hz == is50Hz(editRate) &&
               candidate.isProgressive == isProgressive;
    });
    return cdci(editRate, containerLabel(0x01, 0x02, row.containerItem, 0x02), pictureCodingLabel(0x01, row.codingItem),
                row.sampling);
}

PictureDescriptor_ptr J2KDescriptorProvider(const Rational32& editRate, J2KColorModel colorModel)
{
    constexpr UniversalLabel container = containerLabel(0x0D, 0x0C, 0x06);
    PictureDescriptor_ptr descriptor =
        colorModel == J2KColorModel::YUV
            ? cdci(editRate, container, j2kCoding, {10, 2, 1})
            : rgba(editRate, container, j2kCoding, colorModel == J2KColorModel::XYZ ? xyzCodes : rgbCodes, 12);
    descriptor->frameLayout(Structural::FRAME_LAYOUT_FULL_FRAME);
    return descriptor;
}

PictureDescriptor_ptr J2KDescriptorProvider(const Rational32& editRate, const StoredRaster& raster)
{
    return withRaster(cdci(editRate, containerLabel(0x0D, 0x0C, 0x04), j2kCoding, {10, 2, 1}), raster);
}

PictureDescriptor_ptr JFIFDescriptorProvider(const Rational32& editRate, JFIFClass jfifClass, std::uint8_t frameLayout,
                                             JFIFRasterKind rasterKind)
{
    const bool has625Lines =
        rasterKind == JFIFRasterKind::ByEditRate ? is50Hz(editRate) : rasterKind == JFIFRasterKind::Progressive576;
    const JFIFFormat& format =
        *std::find_if(std::begin(jfifFormats), std::end(jfifFormats), [&](const JFIFFormat& row) {
            return row.jfifClass == jfifClass && row.has625Lines == has625Lines;
        });

    // JFIF has no mapping of its own.
    const auto descriptor =
        cdci(editRate, GenericContainer::RP224UniversalLabels::multipleMappings, format.coding, sampling422);
    descriptor->zuvoVCID(format.vcid);
    descriptor->aspectRatio(Rational32(4, 3));
    descriptor->videoLineMap.assign({format.firstLines[0], format.firstLines[1]});
    descriptor->displayWidth(format.width);
    descriptor->displayHeight(format.displayHeight);
    descriptor->displayXOffset(0);
    descriptor->displayYOffset(static_cast<std::int32_t>(format.storedHeight - format.displayHeight));
    return withRaster(descriptor, {format.width, format.storedHeight, frameLayout});
}

} // namespace Moravel14::Zuvo::Generic::Descriptors::Providers
