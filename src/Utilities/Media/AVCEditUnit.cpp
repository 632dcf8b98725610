/*
 * Walks the NAL units of one AVC edit unit, gathers its parameter sets into the caller's maps and
 * records where the picture data begins. `run` finds each start code and passes the unit to
 * `visit`, which picks a handler by type; the handlers work together through the state in
 * `Analysis`. Order matters: parameter sets have to be in the maps before an IDR slice header can
 * be parsed with them. The walk ends at the first picture data unless the stream is intra only.
 */
#include "Utilities/Media/AVCEditUnit.h"

#include "Kiv/Assert.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Essence/AVC/SliceHeader.h"

#include <array>
#include <memory>
#include <optional>

namespace Vantrel::Utilities::EssenceUtilities::AVC {

namespace {

using namespace MXF::SDK::Essence::MPEG::AVC;
using MXF::SDK::DataIO::Slice;
using MXF::SDK::DataIO::SyncWordFinder;

constexpr std::size_t prefixSize = 3;

struct NalUnit {
    NalUnitHeader header;
    std::size_t startCodeOffset; ///< The zero byte of a four-byte start code included.
    std::size_t payloadOffset;
};

/// The next 00 00 01, or the size of the data. The reader records where they lie in a picture while it is in the
/// cache, so an edit unit read from a file is not searched again.
std::size_t findPrefix(const Slice& data, std::size_t from)
{
    return SyncWordFinder::searchPrefix(data, from);
}

std::optional<NalUnit> findNalUnit(const Slice& data, std::size_t from)
{
    const std::size_t prefix = findPrefix(data, from);
    // Also covers a prefix at the very end, which has no header byte: with 10 bytes and a prefix
    // at 7, 7 + 3 reaches the size.
    if (prefix + prefixSize >= data.size())
        return std::nullopt;
    // For 00 00 00 01 at offset 0 the prefix is at 1, so the start code begins at 0 and the
    // payload at 5. Requiring `prefix > from` avoids looking at a byte before the search began.
    const bool hasZeroByte = prefix > from && data[prefix - 1] == 0;
    return NalUnit{NalUnitHeader::fromByte(data[prefix + prefixSize]), prefix - hasZeroByte, prefix + prefixSize + 1};
}

/// The state of the walk through one edit unit.
struct Analysis {
    // The references belong to the caller and must outlive the walk; results are written straight
    // into them.
    const Slice& m_data;
    SequenceParameterSetMap& m_sequenceSets;
    PictureParameterSetMap& m_pictureSets;
    AVCEditUnitInfo& m_info;
    const bool m_intraOnly;
    const bool m_readIdrPicIds;
    LastParsedSets* const m_lastParsed;

    bool m_foundPictureData = false;
    bool m_found2ndAUD = false;
    /// The first delimiter, SEI or filler data since the last parameter set: a picture that follows starts there.
    std::int64_t m_pendingPrefix = -1;

    void run()
    {
        for (auto nal = findNalUnit(m_data, 0); nal; nal = findNalUnit(m_data, nal->payloadOffset)) {
            visit(*nal);
            // Intra-only streams are read to the end to count all slices and to check the second
            // field.
            if (m_foundPictureData && !m_intraOnly)
                break;
        }
    }

    void visit(const NalUnit& nal)
    {
        using enum NalUnitType;
        switch (nal.header.nal_unit_type) {
        case IDRSlice: return onIDRSlice(nal);
        case Slice:
        case PartitionA:
        case AuxiliarySlice: return onSlice(nal);
        case PartitionB:
        case PartitionC: return onPictureData(nal);
        case SEI:
        case FillerData: return onPrefix(nal);
        case SequenceParameterSet: return onSequenceParameterSet(nal);
        case PictureParameterSet: return onPictureParameterSet(nal);
        case AccessUnitDelimiter: return onDelimiter(nal);
        default: return;
        }
    }

    void onIDRSlice(const NalUnit& nal)
    {
        m_info.m_isIDRPicture = true;
        // Without both kinds of set the header cannot be parsed; the slice then still counts as
        // picture data, but no location is recorded.
        if (m_readIdrPicIds && !m_sequenceSets.empty() && !m_pictureSets.empty())
            locateIdrPicId(nal);
        onSlice(nal);
    }

    void onSlice(const NalUnit& nal)
    {
        if (m_intraOnly)
            ++m_info.m_sliceCount;
        onPictureData(nal);
    }

    void onPictureData(const NalUnit& nal)
    {
        if (m_foundPictureData)
            return;
        // Makes the slice itself the start of the picture if no delimiter, SEI or filler data is
        // pending.
        onPrefix(nal);
        m_info.m_pictureDataOffset = m_pendingPrefix;
        m_foundPictureData = true;
    }

    void onPrefix(const NalUnit& nal)
    {
        // Only the first such unit counts: with a delimiter at 0 and an SEI at 6, the picture
        // starts at 0.
        if (m_foundPictureData || m_pendingPrefix >= 0)
            return;
        m_pendingPrefix = nal.startCodeOffset;
        m_info.m_pictureStartsWithFillerData = nal.header.nal_unit_type == NalUnitType::FillerData;
    }

    /// One after picture data opens the second field.
    void onDelimiter(const NalUnit& nal)
    {
        // Before picture data a delimiter is merely a possible start of the picture, and several
        // are accepted.
        if (!m_foundPictureData)
            return onPrefix(nal);
        KIV_ENFORCE(!m_found2ndAUD, InvalidFormat,
                    L"Found more than 2 Access Unit Delimiters within a single edit unit.");
        m_found2ndAUD = true;
    }

    void onSequenceParameterSet(const NalUnit& nal)
    {
        // Null when the caller keeps no last parsed sets; `loadParameterSet` then parses every
        // time.
        const auto set = loadParameterSet<SequenceParameterSet>(nal, m_lastParsed ? &m_lastParsed->sequence : nullptr);
        m_sequenceSets[set->seq_parameter_set_id] = set;
        KIV_REQUIRE(!m_foundPictureData, InvalidFormat, L"bitStream contained frame data before SPS.");
        m_info.m_hasSPS = true;
        m_info.m_hasScalingMatrix = set->seq_scaling_matrix_present_flag;
        // Forgets earlier prefixes. In the order delimiter, parameter sets, SEI, slice, the
        // picture therefore starts at the SEI and not at the delimiter.
        m_pendingPrefix = -1;
    }

    void onPictureParameterSet(const NalUnit& nal)
    {
        const auto set = loadParameterSet<PictureParameterSet>(nal, m_lastParsed ? &m_lastParsed->picture : nullptr);
        m_pictureSets[set->pic_parameter_set_id] = set;
        // Unlike a sequence set, a picture set may follow picture data once a second delimiter has
        // opened the second field.
        KIV_ENFORCE(!m_foundPictureData || m_found2ndAUD, InvalidFormat, L"bitStream contained frame data before PPS.");
        m_info.m_hasPPS = true;
        m_pendingPrefix = -1;
    }

    template <class Set>
    std::shared_ptr<Set> loadParameterSet(const NalUnit& nal, LastParsedSet<Set>* last) const
    {
        // The payload runs to the next prefix or to the end of the data, so it can include the
        // zero byte of a four-byte start code that follows.
        const std::size_t end = findPrefix(m_data, nal.payloadOffset);
        const Slice payload = m_data.subSlice(nal.payloadOffset, end - nal.payloadOffset);
        const auto parse = [&] {
            AVCBitSliceReader reader(payload);
            return Set::load(reader);
        };
        return last ? last->take(std::array{payload.bytes()}, parse) : std::make_shared<Set>(parse());
    }

    void locateIdrPicId(const NalUnit& nal)
    {
        // Opened on the whole edit unit and then advanced, so that the recorded positions count
        // from the start of the edit unit and not of this NAL unit.
        AVCBitSliceReader reader(m_data);
        reader.skip(nal.payloadOffset);
        const SliceHeader header = SliceHeader::load(reader, nal.header, m_sequenceSets, m_pictureSets);

        // An empty list means this is the first IDR slice, with no earlier value to compare; all
        // later ones must agree with it.
        if (!m_info.m_idrPicIdFieldLocations.empty() && header.idr_pic_id != m_info.m_idrPicId) {
            KIV_THROW(InvalidFormat, L"Different idr_pic_id value of '"
                                         << header.idr_pic_id
                                         << L"' found inside one single frame. Previous value found was '"
                                         << m_info.m_idrPicId << L"'.");
        }
        m_info.m_idrPicId = header.idr_pic_id;
        m_info.m_idrPicIdFieldLocations.push_back({
            .m_byteOffset = header.idrPicIdPosition.byteOffset,
            .m_bitOffset = static_cast<std::uint8_t>(header.idrPicIdPosition.bitOffset),
            .m_entropyCodingModeFlag = m_pictureSets.at(header.pic_parameter_set_id)->entropy_coding_mode_flag,
            .m_headerEndByteOffset = header.end.byteOffset,
            .m_headerEndBitOffset = static_cast<std::uint8_t>(header.end.bitOffset),
        });
    }
};

} // namespace

bool analyzeAVCEditUnit(const Slice& editUnit, SequenceParameterSetMap& sequenceSets,
                        PictureParameterSetMap& pictureSets, AVCEditUnitInfo& info, bool intraOnly, bool readIdrPicIds,
                        LastParsedSets* lastParsed)
{
    // Clears the previous results except the scaling-matrix flag. Only a sequence set updates that
    // flag, so an edit unit without one keeps the value from before.
    info = AVCEditUnitInfo{.m_hasScalingMatrix = info.m_hasScalingMatrix};
    Analysis analysis{editUnit, sequenceSets, pictureSets, info, intraOnly, readIdrPicIds, lastParsed};
    analysis.run();
    // False for empty data, or when only units such as SEI or delimiters were found.
    return info.m_hasSPS || info.m_hasPPS || analysis.m_foundPictureData;
}

} // namespace Vantrel::Utilities::EssenceUtilities::AVC
