#pragma once

#include "platform/MXF/DataIO/Slice.h"
#include "platform/MXF/Essence/AVC/ParameterSets.h"

#include <cstdint>
#include <vector>

namespace Vantrel::Utilities::EssenceUtilities::AVC {

/// What one edit unit of an H.264 byte stream holds. Offsets count stored bytes from the start of the unit.
struct AVCEditUnitInfo {
    /// Where one slice header keeps its `idr_pic_id`. A bit offset counts the bits of the byte that come before.
    struct IdrPicIdFieldLocation {
        std::uint64_t m_byteOffset = 0;
        std::uint8_t m_bitOffset = 0;
        std::uint8_t m_entropyCodingModeFlag = 0; ///< 1 for CABAC.
        std::uint64_t m_headerEndByteOffset = 0;  ///< Of the first bit after the header.
        std::uint8_t m_headerEndBitOffset = 0;
    };

    std::vector<IdrPicIdFieldLocation> m_idrPicIdFieldLocations;
    bool m_hasSPS = false;
    bool m_hasPPS = false;
    bool m_pictureStartsWithFillerData = false;
    /// The start code of the first slice, or of the delimiter, SEI and filler data between it and the last parameter
    /// set; -1 without a slice.
    std::int64_t m_pictureDataOffset = -1;
    std::uint32_t m_sliceCount = 0; ///< Counted only in intra-only streams.
    bool m_isIDRPicture = false;
    std::uint16_t m_idrPicId = 0;
    /// Of the last sequence parameter set met through this record, in this edit unit or an earlier one.
    bool m_hasScalingMatrix = false;
};

/// The parameter sets parsed last, which a stream that repeats them unchanged in every unit need not parse again.
struct LastParsedSets {
    MXF::SDK::Essence::MPEG::AVC::LastParsedSet<MXF::SDK::Essence::MPEG::AVC::SequenceParameterSet> sequence;
    MXF::SDK::Essence::MPEG::AVC::LastParsedSet<MXF::SDK::Essence::MPEG::AVC::PictureParameterSet> picture;
};

/// Walks the NAL units of an edit unit: all of them if `intraOnly`, else up to the first slice. Parameter sets go into
/// the maps, which the caller keeps for the whole stream. With `readIdrPicIds` the headers of IDR slices are read too,
/// once the maps hold sets. `lastParsed`, where given, is kept by the caller for the stream too. False when the unit
/// has neither a parameter set nor a slice. Throws `InvalidFormat` for NAL units in an order that no access unit has,
/// and lets the MXF layer's exceptions pass.
bool analyzeAVCEditUnit(const MXF::SDK::DataIO::Slice& editUnit,
                        MXF::SDK::Essence::MPEG::AVC::SequenceParameterSetMap& sequenceSets,
                        MXF::SDK::Essence::MPEG::AVC::PictureParameterSetMap& pictureSets, AVCEditUnitInfo& info,
                        bool intraOnly, bool readIdrPicIds, LastParsedSets* lastParsed = nullptr);

} // namespace Vantrel::Utilities::EssenceUtilities::AVC
