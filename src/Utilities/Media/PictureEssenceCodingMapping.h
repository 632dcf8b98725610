#pragma once

#include "Model/PictureTrackInfo.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <optional>
#include <string>

namespace Vantrel::Utilities::Media {

/// Translates between the picture essence coding labels of MXF and AAF and the library's encodings.
class PictureEssenceCodingMapping {
public:
    using Encoding = PictureTrackInfo::PictureEssenceEncoding;
    using Label = MXF::SDK::Types::UniversalLabel;

    PictureEssenceCodingMapping() = delete;

    // From a label to its encoding, or to "Unknown". The MPEG and AVC lookups see only the last bytes of most labels:
    // the caller must know the family already.

    static Encoding getMPEGEssenceEncoding(const Label& coding);
    static Encoding getD10CompressionID(const Label& coding);
    static Encoding getDVCompressionID(const Label& coding);
    static Encoding getDVEssenceContainerCompressionID(const Label& container);
    static Encoding getQvxHDCompressionID(const Label& coding);
    static Encoding getQvxHRCompressionID(const Label& coding);
    static Encoding getVC3CompressionID(const Label& coding);
    static Encoding getAVCCompressionID(const Label& coding);
    static Encoding getJ2KCompressionID(const Label& coding);
    static Encoding getProResCompressionID(const Label& coding);
    static Encoding getQvxUncompressedFormat(const Label& coding);

    // Refinements, for a track that a reader has filled. Each is for the encodings that its name says and makes them
    // the more specific one that the track's format fits, if any.

    static void UpdateSupported_MPEG2_422P_HL_EssEnc(PictureTrackInfo& track);
    static void UpdateSupported_MPEG_2_MP_HL_EssEnc(PictureTrackInfo& track);
    static void UpdateSupported_MPEG_2_MP_H14_EssEnc(PictureTrackInfo& track);
    static void UpdateSupported_AVCLongG_BaselineConstrained_EssEnc(PictureTrackInfo& track);
    /// Mends the subsampling, which DV descriptors often get wrong.
    static void UpdateDV25_ChromaSubSampling(PictureTrackInfo& track);
    /// Throws `InvalidFormat` for 4:2:2 of 8 or 10 bits without a bit rate that is neither an SD nor an HD format.
    static void updateUndefinedJ2KEssenceEncoding(PictureTrackInfo& track);
    /// Applies whichever of the refinements is for the track's encoding.
    static void refineEncoding(PictureTrackInfo& track);

    /// Names a coding that maps to no encoding, as the host is told of it: MPEG-2 by its profile and level, any other
    /// by its label.
    static std::wstring nameOfUnreadCoding(const Label& coding);

    /// The label to write for a track; none for uncompressed pictures and some MPEG-2 encodings.
    /// Throws `NotImplemented` or `InvalidLabel` for a format that the labels of its encoding do not cover.
    static std::optional<Label> computeEssenceCoding(const PictureTrackInfo& track);
};

} // namespace Vantrel::Utilities::Media
