/*
 * Works out the display order of a picture's two fields from its slice header. `next` chooses
 * between two methods by pic_order_cnt_type. Both rely on state carried over from earlier
 * pictures, so a skipped or repeated picture can shift later counts. An IDR picture clears that
 * state beforehand, one that resets the references afterwards.
 */
#include "platform/MXF/Essence/AVC/PictureOrderCounter.h"

#include <algorithm>
#include <numeric>

namespace MXF::SDK::Essence::MPEG::AVC {
namespace {

/// 8.2.1.2. The standard keeps counts within 32 bits, so those of a hostile stream may as well wrap.
std::int32_t expectedCount(const SequenceParameterSet& sps, std::uint64_t frameNumber, bool isReference)
{
    const auto& cycle = sps.offset_for_ref_frame;
    std::uint32_t count = isReference ? 0 : sps.offset_for_non_ref_pic;
    // A non-reference frame counts the reference frames before it, hence one less. With offsets
    // {2, 4}, reference frame 5 has two full cycles, 12, and the first offset again, 2: 14 in all.
    const std::uint64_t referenceFrames = isReference || frameNumber == 0 ? frameNumber : frameNumber - 1;
    if (!cycle.empty()) {
        // Signed offsets summed as unsigned: the same wrapping sum. NOLINTBEGIN(bugprone-fold-init-type)
        count += referenceFrames / cycle.size() * std::accumulate(cycle.begin(), cycle.end(), 0u);
        count += std::accumulate(cycle.begin(), cycle.begin() + referenceFrames % cycle.size(), 0u);
        // NOLINTEND(bugprone-fold-init-type)
    }
    return static_cast<std::int32_t>(count);
}

} // namespace

PictureOrderCounter::FieldOrder PictureOrderCounter::next(const SliceHeader& slice)
{
    if (slice.nal.isIDR())
        *this = {};
    FieldOrder order =
        slice.sequenceSet->pic_order_cnt_type == 0 ? fromLeastSignificantBits(slice) : fromFrameNumber(slice);
    if (slice.resetsReferences) {
        // Shifts the earlier field to 0: counts of 10 and 8 become 2 and 0. The new top count is
        // all that the next picture inherits.
        const std::int64_t first = std::min(order.top, order.bottom);
        order = {order.top - first, order.bottom - first};
        *this = {};
        m_previousLsb = order.top;
    }
    return order;
}

PictureOrderCounter::FieldOrder PictureOrderCounter::fromLeastSignificantBits(const SliceHeader& slice)
{
    const std::int64_t range = 1 << (slice.sequenceSet->log2_max_pic_order_cnt_lsb_minus4 + 4);
    const std::int64_t lsb = slice.pic_order_cnt_lsb;
    std::int64_t msb = m_previousMsb;
    // A jump of about half the range means that the low bits wrapped: with 16 values, 14 followed
    // by 2 adds 16, and 1 followed by 15 takes 16 away.
    if (m_previousLsb - lsb >= range / 2)
        msb += range;
    else if (lsb - m_previousLsb > range / 2)
        msb -= range;
    // The low bits are relative to the last reference picture, so other pictures must not change
    // the state.
    if (slice.nal.nal_ref_idc != 0) {
        m_previousMsb = msb;
        m_previousLsb = lsb;
    }
    return {msb + lsb, msb + lsb + slice.delta_pic_order_cnt_bottom};
}

PictureOrderCounter::FieldOrder PictureOrderCounter::fromFrameNumber(const SliceHeader& slice)
{
    const SequenceParameterSet& sps = *slice.sequenceSet;
    const bool isReference = slice.nal.nal_ref_idc != 0;
    // frame_num starts again at 0 after its maximum, so a smaller value than before means one more
    // wrap.
    if (slice.frame_num < m_previousFrameNum)
        m_frameNumOffset += 1 << (sps.log2_max_frame_num_minus4 + 4);
    m_previousFrameNum = slice.frame_num;
    const std::int64_t frameNumber = m_frameNumOffset + slice.frame_num;

    if (sps.pic_order_cnt_type == 2) {
        // A reference frame numbered 3 gets 6, a non-reference frame of that number 5, just ahead
        // of it.
        const std::int64_t count = 2 * frameNumber - (isReference ? 0 : 1);
        return {count, count};
    }
    const std::int64_t top = std::int64_t{expectedCount(sps, frameNumber, isReference)} + slice.delta_pic_order_cnt[0];
    const std::int64_t bottom = top + sps.offset_for_top_to_bottom_field + slice.delta_pic_order_cnt[1];
    if (!slice.field_pic_flag)
        return {top, bottom};
    return slice.bottom_field_flag ? FieldOrder{bottom, bottom} : FieldOrder{top, top};
}

} // namespace MXF::SDK::Essence::MPEG::AVC
