#pragma once

#include "IMF/Validation/IMFApplication2Validator.h"

namespace Vantrel::IMF {

/// IMF Application ProRes (RDD 45): the rules of Application #2E with ProRes profiles, without COLOR.4 and without
/// demands on the descriptor. Its own refusals throw `InvalidFormat`.
class IMFApplicationProResValidator final : public IMFApplication2Validator {
public:
    ColorimetrySystem determineColorimetrySystem(const PictureTrackInfo& track) const override;
    void validateEncodingProfile(const PictureTrackInfo& track, std::uint32_t width,
                                 std::uint32_t height) const override;

    void validateRGBAEssenceDescriptor(const RGBAEssenceDescriptor&) const override {}
    void validateCDCIEssenceDescriptor(const CDCIEssenceDescriptor&) const override {}
};

} // namespace Vantrel::IMF
