#pragma once

#include "platform/AAF/Descriptors/Descriptors.h"

/// One function for each essence family, which gives a new descriptor with the family's labels and defaults.
/// What the arguments leave open, such as the raster, a media writer fills in from the essence.
namespace Moravel14::Zuvo::Generic::Descriptors::Providers {

using DataDescriptor_ptr = std::shared_ptr<GenericDataEssenceDescriptor>;
using SoundDescriptor_ptr = std::shared_ptr<GenericSoundEssenceDescriptor>;
using PictureDescriptor_ptr = std::shared_ptr<GenericPictureEssenceDescriptor>;

enum class DataKind { VBI, ANC };

DataDescriptor_ptr DataDescriptorProvider(const Rational32& editRate, DataKind kind);

SoundDescriptor_ptr PCMDescriptorProvider(const Rational32& samplingRate, std::uint32_t bits, std::uint32_t channels);
SoundDescriptor_ptr AES3DescriptorProvider(const Rational32& samplingRate, std::uint32_t bits, std::uint32_t channels);
SoundDescriptor_ptr AES3DolbyEDescriptorProvider(const Rational32& samplingRate, std::uint32_t bits,
                                                 std::uint32_t channels);
SoundDescriptor_ptr MPEG1Layer2DescriptorProvider(const Rational32& samplingRate, std::uint32_t kilobitsPerSecond,
                                                  std::uint32_t channels);

/// As a descriptor states it: with separate fields the height is that of one field.
struct StoredRaster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t frameLayout = 0;
};

enum class AVCIntraClass { Class50, Class100, Class300, Class480 };

/// The descriptors of all AVC providers have an `AVCSubDescriptor` as their first sub-descriptor.
PictureDescriptor_ptr AVCIntraDescriptorProvider(const Rational32& editRate, bool rp2027Constrained);
PictureDescriptor_ptr AVCIntraDescriptorProvider(const Rational32& editRate, AVCIntraClass intraClass,
                                                 const StoredRaster& raster = {});
PictureDescriptor_ptr XAVCIntraDescriptorProvider(const Rational32& editRate, bool rp2027Constrained);
PictureDescriptor_ptr XAVCIntraDescriptorProvider(const Rational32& editRate, AVCIntraClass intraClass,
                                                  const StoredRaster& raster);
PictureDescriptor_ptr AVCLongDescriptorProvider(const Rational32& editRate);

/// Nothing but its video compression id tells a proxy from other AVC, so that must be given.
PictureDescriptor_ptr H264ProxyDescriptorProvider(const Rational32& editRate, std::uint32_t bitRate,
                                                  const StoredRaster& raster, std::uint32_t vcid);

PictureDescriptor_ptr D10DescriptorProvider(const Rational32& editRate, std::uint32_t bitRate);

enum class MPEG2Profile { Main, Profile422 };
enum class MPEG2Level { High1440, High };

PictureDescriptor_ptr MPEG2LGOPDescriptorProvider(const Rational32& editRate, MPEG2Profile profile, MPEG2Level level,
                                                  std::uint32_t bitRate, const StoredRaster& raster);

PictureDescriptor_ptr VC3DescriptorProvider(const Rational32& editRate, bool isRGB);
PictureDescriptor_ptr QvxUncompressedDescriptorProvider(const Rational32& editRate, bool isRGB);

enum class DVClass { IEC, DVBased25, DVBased50, DVBased100 };

PictureDescriptor_ptr DVDescriptorProvider(const Rational32& editRate, DVClass dvClass);

enum class J2KColorModel { RGB, XYZ, YUV };

/// The first is for progressive pictures, the second for interlaced ones, which are YUV.
PictureDescriptor_ptr J2KDescriptorProvider(const Rational32& editRate, J2KColorModel colorModel);
PictureDescriptor_ptr J2KDescriptorProvider(const Rational32& editRate, const StoredRaster& raster);

enum class JFIFClass { Ratio10To1, Ratio10To1m, Ratio14To1, Ratio15To1s };

/// Only 14:1 needs to be told its lines; the other classes have 625 at a rate of 25 and otherwise 525.
enum class JFIFRasterKind { ByEditRate, Progressive480, Progressive576 };

PictureDescriptor_ptr JFIFDescriptorProvider(const Rational32& editRate, JFIFClass jfifClass, std::uint8_t frameLayout,
                                             JFIFRasterKind rasterKind = JFIFRasterKind::ByEditRate);

} // namespace Moravel14::Zuvo::Generic::Descriptors::Providers
