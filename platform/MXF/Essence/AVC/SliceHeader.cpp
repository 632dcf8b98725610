/*
 * Parses an H.264 slice header bit by bit. `load` reads up to the id of the picture parameter set,
 * looks up that set and through it the sequence set, then hands over to a `HeaderParser` built on
 * both. The parser must keep to the order of the syntax, since the presence and width of a field
 * depend on the sets and on fields read earlier. Fields that are not stored are decoded all the
 * same, because many vary in length and the end of the header has to be found.
 */
#include "platform/MXF/Essence/AVC/SliceHeader.h"

#include "platform/MXF/Types/Exceptions.h"

#include <bit>
#include <string>

namespace MXF::SDK::Essence::MPEG::AVC {
namespace {

// A null entry counts as missing. The result refers to the pointer inside the map, so it lasts no
// longer than the entry.
template <class Map>
const typename Map::mapped_type& findSet(const Map& sets, std::uint8_t id, const std::string& kind)
{
    const auto found = sets.find(id);
    if (found == sets.end() || !found->second)
        throw Exceptions::InvalidFormat("An AVC slice refers to the unknown " + kind + " parameter set " +
                                        std::to_string(id) + ".");
    return found->second;
}

/// Reads what follows pic_parameter_set_id.
class HeaderParser {
public:
    HeaderParser(AVCBitSliceReader& reader, SliceHeader& header, const PictureParameterSet& pps)
        : m_reader(reader), m_header(header), m_sps(*header.sequenceSet), m_pps(pps),
          m_listCount(header.isIntra()                    ? 0
                      : header.slice_type == SliceType::B ? 2
                                                          : 1)
    {
    }

    void parse()
    {
        readPictureIdentity();
        readPictureOrder();
        if (m_pps.redundant_pic_cnt_present_flag)
            m_header.redundant_pic_cnt = readBounded(m_reader, 127, "redundant_pic_cnt");
        if (m_listCount > 0)
            readPrediction();
        if (m_header.nal.nal_ref_idc != 0)
            readReferenceMarking();
        skipCodingParameters();
    }

private:
    void readPictureIdentity()
    {
        if (m_sps.separate_colour_plane_flag)
            m_reader.skipBits(2); // colour_plane_id
        m_header.frame_num = m_reader.readBits(m_sps.log2_max_frame_num_minus4 + 4);
        // A flag that is absent counts as false, and the short-circuit keeps its bit from being
        // read.
        m_header.field_pic_flag = !m_sps.frame_mbs_only_flag && m_reader.readFlag();
        m_header.bottom_field_flag = m_header.field_pic_flag && m_reader.readFlag();
        if (m_header.nal.isIDR()) {
            // Taken before the read, so that it marks the first bit of the code.
            m_header.idrPicIdPosition = m_reader.position();
            m_header.idr_pic_id = readBounded(m_reader, 65535, "idr_pic_id");
        }
    }

    void readPictureOrder()
    {
        // A field picture has a single count, so deltas for the bottom field are sent for frames
        // alone.
        const bool hasBottomDelta = m_pps.bottom_field_pic_order_in_frame_present_flag && !m_header.field_pic_flag;
        if (m_sps.pic_order_cnt_type == 0) {
            m_header.pic_order_cnt_lsb = m_reader.readBits(m_sps.log2_max_pic_order_cnt_lsb_minus4 + 4);
            if (hasBottomDelta)
                m_header.delta_pic_order_cnt_bottom = m_reader.readSignedExpGolomb();
        } else if (m_sps.pic_order_cnt_type == 1 && !m_sps.delta_pic_order_always_zero_flag) {
            m_header.delta_pic_order_cnt[0] = m_reader.readSignedExpGolomb();
            if (hasBottomDelta)
                m_header.delta_pic_order_cnt[1] = m_reader.readSignedExpGolomb();
        }
    }

    void readPrediction()
    {
        if (m_listCount == 2)
            m_reader.skipBits(1); // direct_spatial_mv_pred_flag
        // The highest index of each list, one less than its number of references. The defaults
        // hold unless the slice overrides them.
        unsigned lastReference[] = {m_pps.num_ref_idx_l0_default_active_minus1,
                                    m_pps.num_ref_idx_l1_default_active_minus1};
        if (m_reader.readFlag()) {
            for (int list = 0; list < m_listCount; ++list)
                lastReference[list] = readBounded(m_reader, 31, "num_ref_idx_active_minus1");
        }
        for (int list = 0; list < m_listCount; ++list)
            skipListModification();
        // For B slices, weighted_bipred_idc 2 means implicit weights, which come without a table.
        // Entries of both lists have the same layout and are skipped in one run: last indices of 1
        // and 0 make 2 + 1 = 3 entries.
        if (m_listCount == 2 ? m_pps.weighted_bipred_idc == 1 : m_pps.weighted_pred_flag)
            skipWeights(lastReference[0] + 1 + (m_listCount == 2 ? lastReference[1] + 1 : 0));
    }

    void skipListModification()
    {
        constexpr unsigned endOfList = 3;
        if (!m_reader.readFlag())
            return;
        // Values 0 to 2 are each followed by one operand; 3 ends the list and has none.
        while (readBounded(m_reader, endOfList, "modification_of_pic_nums_idc") != endOfList)
            skipCodes(1);
    }

    void skipWeights(unsigned references)
    {
        const bool hasChroma = m_sps.chromaArrayType() != 0;
        // The denominators come once for both lists: luma, then chroma if there is any. After its
        // flag, an entry has a weight and an offset for luma, and such a pair for each of the two
        // chroma components.
        skipCodes(hasChroma ? 2 : 1);
        for (unsigned i = 0; i < references; ++i) {
            if (m_reader.readFlag())
                skipCodes(2);
            if (hasChroma && m_reader.readFlag())
                skipCodes(4);
        }
    }

    void readReferenceMarking()
    {
        // Indexed by the operation; the bound of 6 in the loop keeps the index inside the table.
        // Operation 0 ends the loop.
        constexpr unsigned operandsOfOperation[] = {0, 1, 1, 2, 1, 0, 1};
        if (m_header.nal.isIDR()) {
            m_reader.skipBits(2); // no_output_of_prior_pics_flag, long_term_reference_flag
        } else if (m_reader.readFlag()) {
            while (const unsigned operation = readBounded(m_reader, 6, "memory_management_control_operation")) {
                m_header.resetsReferences |= operation == 5;
                skipCodes(operandsOfOperation[operation]);
            }
        }
    }

    void skipCodingParameters()
    {
        if (m_pps.entropy_coding_mode_flag && !m_header.isIntra())
            skipCodes(1); // cabac_init_idc
        skipCodes(1);     // slice_qp_delta
        if (m_header.slice_type == SliceType::SP)
            m_reader.skipBits(1); // sp_for_switch_flag
        if (m_header.slice_type == SliceType::SP || m_header.slice_type == SliceType::SI)
            skipCodes(1); // slice_qs_delta
        if (m_pps.deblocking_filter_control_present_flag && m_reader.readExpGolomb() != 1)
            skipCodes(2); // The filter's offsets.
        if (m_pps.num_slice_groups_minus1 > 0 && m_pps.slice_group_map_type >= 3 && m_pps.slice_group_map_type <= 5) {
            // The field takes Ceil(Log2(units / rate + 1)) bits, which is the bit width of the
            // quotient rounded up: 99 map units at a rate of 10 give 10, thus 4 bits.
            const std::uint32_t mapUnits =
                (m_sps.pic_width_in_mbs_minus1 + 1) * (m_sps.pic_height_in_map_units_minus1 + 1);
            const std::uint32_t changeRate = m_pps.slice_group_change_rate_minus1 + 1;
            m_reader.skipBits(std::bit_width((mapUnits + changeRate - 1) / changeRate)); // slice_group_change_cycle
        }
    }

    // Serves signed codes too: se(v) and ue(v) have the same bit layout and differ in the meaning
    // of the number.
    void skipCodes(unsigned count)
    {
        while (count-- > 0)
            m_reader.readExpGolomb();
    }

    AVCBitSliceReader& m_reader;
    SliceHeader& m_header;
    const SequenceParameterSet& m_sps;
    const PictureParameterSet& m_pps;
    const int m_listCount;
};

} // namespace

SliceHeader SliceHeader::load(AVCBitSliceReader& reader, const NalUnitHeader& nal,
                              const SequenceParameterSetMap& sequenceSets, const PictureParameterSetMap& pictureSets)
{
    SliceHeader header;
    header.nal = nal;
    header.first_mb_in_slice = reader.readExpGolomb();
    // Values 5 to 9 stand for the same types as 0 to 4, but state that all slices of the picture
    // share the type: 7 becomes 2, which is I.
    header.slice_type = static_cast<SliceType>(readBounded(reader, 9, "slice_type") % 5);
    header.pic_parameter_set_id = readBounded(reader, 255, "pic_parameter_set_id");
    const PictureParameterSet& pps = *findSet(pictureSets, header.pic_parameter_set_id, "picture");
    // The header shares ownership of this set, so it outlasts a change of the map. The picture set
    // is borrowed for the parse alone.
    header.sequenceSet = findSet(sequenceSets, pps.seq_parameter_set_id, "sequence");
    HeaderParser(reader, header, pps).parse();
    header.end = reader.position();
    return header;
}

} // namespace MXF::SDK::Essence::MPEG::AVC
