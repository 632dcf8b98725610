#pragma once

#include "platform/MXF/Types/UniversalLabel.h"

namespace MXF::SDK::GenericContainer::RP224UniversalLabels {

/// The mappings of the generic container. The numbers appear in messages.
enum class EssenceContainerKind {
    Unknown = 0,
    AAC_ADIF = 1,
    AAC_ADTS = 2,
    AAC_LATM = 3,
    ACES = 4,
    AES3 = 5,
    ALaw = 6,
    ANC = 7,
    AVCByteStream = 8,
    AVCNALUnits = 9,
    Wave = 10,
    D10 = 11,
    D11 = 12,
    QvxUncompressed = 13,
    DV = 14,
    Encrypted = 15,
    MultipleMappings = 16,
    MPEG_PES = 17,
    JPEG2000 = 18,
    MPEG_ES = 19,
    Other = 20, ///< A registered mapping that is not told apart.
    MPEG_PS = 21,
    MPEG_TS = 22,
    ProRes = 23,
    Uncompressed = 24,
    VBI = 25,
    VC1 = 26,
    VC3 = 27,
};

enum class Wrapping { Unknown, Frame, Clip, Custom };

struct EssenceContainerInfo {
    EssenceContainerKind kind = EssenceContainerKind::Unknown;
    Wrapping wrapping = Wrapping::Unknown;
};

/// The container label of a file package with several kinds of essence.
inline constexpr Types::UniversalLabel multipleMappings = "060e2b34.04010103.0d010301.027f0100"_ul;

/// The container that AAF files name for essence in an MXF file without naming its mapping. Some writers of OP-Atom
/// put it in the descriptor of the atom too, which leaves the mapping to the labels of the file.
inline constexpr Types::UniversalLabel legacyEssenceContainer = "060e2b34.010101ff.4b464141.000d4d4f"_ul;

EssenceContainerInfo essenceContainerInfo(const Types::UniversalLabel& label);

} // namespace MXF::SDK::GenericContainer::RP224UniversalLabels
