#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Descriptors/Providers.h"

#include <memory>
#include <optional>

/// What both descriptor creators hand the library's descriptor providers, and the families they build alike.
namespace Vantrel::AAF::DescriptorProviderCalls {

using Descriptor_ptr = std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>;

Moravel14::Zuvo::Generic::Rational32 rateOf(const MXF::SDK::Templates::Rational<int>& rate);

/// The bit rate as the providers take it; `InvalidCast` when it does not fit 32 bits.
std::uint32_t videoBitRate32(const PictureTrackInfo& picture);

Moravel14::Zuvo::Generic::Descriptors::Providers::StoredRaster storedRasterOf(const PictureTrackInfo& picture);

/// ANC or VBI data; any other family is refused with `InvalidFormat`.
Descriptor_ptr dataDescriptor(const DataTrackInfo& data);

/// MPEG-1 Layer II or III sound. Without a bit rate it fails with `InvalidStructure` and `missingBitRate`.
Descriptor_ptr mpeg1AudioDescriptor(const SoundTrackInfo& sound, const wchar_t* missingBitRate);

/// The DV compression class of the encoding; nothing for an encoding that has none.
std::optional<Moravel14::Zuvo::Generic::Descriptors::Providers::DVClass> dvClassOf(const PictureTrackInfo& picture);

/// MPEG-2 long-GOP pictures, XDCAM and the like, with the profile and level of their encoding.
Descriptor_ptr mpeg2LongGOPDescriptor(const PictureTrackInfo& picture);

/// `InvalidFormat` naming the picture's encoding.
[[noreturn]] void refuseEncoding(const PictureTrackInfo& picture);

} // namespace Vantrel::AAF::DescriptorProviderCalls
