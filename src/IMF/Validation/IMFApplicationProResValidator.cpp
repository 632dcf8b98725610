/*
 * Adapts the picture checks of the base validator to ProRes by overriding its two virtual steps.
 * The colorimetry system is still found by the base, with one result refused, and the encoding is
 * judged by the chroma sampling instead of the frame size. The other checks of
 * validatePictureTrackInfo apply unchanged. Failures here throw InvalidFormat, not the
 * InvalidValue of the base rules.
 */
#include "IMF/Validation/IMFApplicationProResValidator.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "IMF/Validation/Clauses.h"
#include "Kiv/Assert.h"

namespace Vantrel::IMF {

using enum PictureTrackInfo::PictureEssenceEncoding;

IMFApplication2Validator::ColorimetrySystem
IMFApplicationProResValidator::determineColorimetrySystem(const PictureTrackInfo& track) const
{
    // The qualified name calls the base version directly; without it the override would call
    // itself without end.
    const ColorimetrySystem system = IMFApplication2Validator::determineColorimetrySystem(track);
    if (system == COLOR_4) {
        KIV_THROW(
            InvalidFormat,
            L"COLOR.4 colorimetry system is not allowed for ProRes, according to SMPTE RDD 45:2017, section 5.1-");
    }
    return system;
}

// The sizes are part of the inherited signature and play no role here.
void IMFApplicationProResValidator::validateEncodingProfile(const PictureTrackInfo& track, std::uint32_t /*width*/,
                                                            std::uint32_t /*height*/) const
{
    const PictureTrackInfo::PictureEssenceEncoding encoding = track.m_pictureEssenceEncoding;
    // Anything but 4 is handled as 4:2:2. A 4:4:4 track with PRORES_422_HQ is therefore refused,
    // and so is a 4:2:2 track with PRORES_4444.
    const bool is444 = PictureTrackInfoHandler::chromaComplexity(track) == 4;
    const bool allowed = is444 ? isOneOf(encoding, {ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444,
                                                    ASSETINFO_PICTUREESSENCEENCODING_PRORES_4444_XQ})
                               : isOneOf(encoding, {ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_LT,
                                                    ASSETINFO_PICTUREESSENCEENCODING_PRORES_422,
                                                    ASSETINFO_PICTUREESSENCEENCODING_PRORES_422_HQ});
    if (!allowed) {
        KIV_THROW(InvalidFormat, L"Unsupported PictureEssenceEncoding of "
                                     << Kiv::Basic::enumToWString(encoding) << L" for ProRes in "
                                     << (is444 ? L"4:4:4" : L"4:2:2")
                                     << L" mode for SMPTE RDD 45:2013, IMF Application ProRes.");
    }
}

} // namespace Vantrel::IMF
