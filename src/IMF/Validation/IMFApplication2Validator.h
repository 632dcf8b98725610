#pragma once

#include "Model/PictureTrackInfo.h"

#include <cstdint>

namespace MXF::SDK::Metadata::Structural {
class CDCIEssenceDescriptor;
class JPEG2000PictureSubDescriptor;
class RGBAEssenceDescriptor;
} // namespace MXF::SDK::Metadata::Structural

namespace Vantrel::IMF {

/// The picture constraints of IMF Application #2 (ST 2067-20) with its extension #2E (ST 2067-21).
/// The first rule that is broken throws `InvalidValue`, naming its clause. A validator has no state.
class IMFApplication2Validator {
public:
    /// The values are the standards' numbers.
    enum ColorimetrySystem : std::int32_t { COLOR_1 = 1, COLOR_2, COLOR_3, COLOR_4, COLOR_5, COLOR_6, COLOR_7 };

    using CDCIEssenceDescriptor = MXF::SDK::Metadata::Structural::CDCIEssenceDescriptor;
    using JPEG2000PictureSubDescriptor = MXF::SDK::Metadata::Structural::JPEG2000PictureSubDescriptor;
    using RGBAEssenceDescriptor = MXF::SDK::Metadata::Structural::RGBAEssenceDescriptor;

    virtual ~IMFApplication2Validator() = default;

    /// For the target track, before a track file is begun.
    void validatePictureTrackInfo(const PictureTrackInfo& track) const;

    // The two steps of it in which applications differ. The sizes are those of a whole frame.
    virtual ColorimetrySystem determineColorimetrySystem(const PictureTrackInfo& track) const;
    virtual void validateEncodingProfile(const PictureTrackInfo& track, std::uint32_t width,
                                         std::uint32_t height) const;

    // For the descriptor that is about to be written
    virtual void validateRGBAEssenceDescriptor(const RGBAEssenceDescriptor& descriptor) const;
    virtual void validateCDCIEssenceDescriptor(const CDCIEssenceDescriptor& descriptor) const;
    void validateJPEG2000PictureSubDescriptor(const JPEG2000PictureSubDescriptor& subDescriptor, ColorModel colorModel,
                                              std::uint8_t componentDepth) const;
};

} // namespace Vantrel::IMF
