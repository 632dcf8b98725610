/*
 * Gives coded frames, taken in stored order, their index entries. push sets flags and key frame
 * offset from the frames seen so far, while the temporal offset waits until enough frames have
 * come to tell which is displayed in that place. Units queue meanwhile, settled ones in front, and
 * pop hands out only those, still in stored order.
 */
#include "platform/MXF/Essence/Picture/PictureSequence.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer {
namespace {

std::int8_t toEntryOffset(std::int64_t offset, EditUnit& unit)
{
    // An offset of -200 is stored as -128 and the unit is flagged. Callers must have assigned the
    // unit's flags before, or the mark would be overwritten.
    const std::int64_t clamped = std::clamp<std::int64_t>(offset, INT8_MIN, INT8_MAX);
    if (clamped != offset)
        unit.flags |= EditUnitFlags::offsetsOutOfRange;
    return static_cast<std::int8_t>(clamped);
}

void raise(std::uint16_t& maximum, std::uint64_t value)
{
    // The current maximum is the lower bound, so the value never falls, and it stays at 65535 once
    // there.
    maximum = static_cast<std::uint16_t>(std::clamp<std::uint64_t>(value, maximum, UINT16_MAX));
}

} // namespace

void PictureSequence::push(EditUnit unit, const Picture& picture)
{
    // Orders before and after a restart can't be compared, so the earlier frames are all placed
    // before this one joins.
    if (picture.restartsOrder)
        settleDisplayOrder(0);
    // Needs the frame count as this frame's stored position, so it must run before count raises
    // it.
    setKeyFrameOffsetAndFlags(unit, picture);
    m_undisplayed.emplace_back(picture.order, m_statistics.frames);
    count(picture, unit.chain.size());
    m_waiting.push_back(std::move(unit));
    settleDisplayOrder(picture.reorderDepth);
}

bool PictureSequence::pop(EditUnit& unit)
{
    if (m_settled == 0)
        return false;
    unit = std::move(m_waiting.front());
    m_waiting.erase(m_waiting.begin());
    --m_settled;
    ++m_popped;
    return true;
}

void PictureSequence::setKeyFrameOffsetAndFlags(EditUnit& unit, const Picture& picture)
{
    using namespace EditUnitFlags;
    const auto position = static_cast<std::int64_t>(m_statistics.frames);
    if (picture.isKeyFrame) {
        m_previousKeyPosition = std::exchange(m_keyPosition, position);
        m_key = picture;
    } else if (picture.restartsOrder) {
        // The new orders may lie below the old key frame's, which would make these pictures seem
        // to lead it.
        m_key.reset();
    }
    const bool leadsKeyFrame = m_key && picture.order < m_key->order;
    // With key frames at 0 and 12, an open group's picture stored at 13 but displayed before 12
    // gets offset -13, not -1.
    const bool needsEarlierGroup = leadsKeyFrame && !m_key->isClosed;

    unit.flags = (picture.hasSequenceHeader ? sequenceHeader : 0) | (picture.isIDR ? idrPicture : 0);
    if (picture.isKeyFrame && picture.isClosed && (picture.hasSequenceHeader || picture.isIDR))
        unit.flags |= randomAccess;
    if (picture.type == Type::P)
        unit.flags |= pPicture | forwardPrediction;
    if (picture.type == Type::B)
        unit.flags |= bPicture | backwardPrediction | (leadsKeyFrame && m_key->isClosed ? 0 : forwardPrediction);
    unit.keyFrameOffset = toEntryOffset((needsEarlierGroup ? m_previousKeyPosition : m_keyPosition) - position, unit);
}

// Display places are filled in turn, each by the lowest order left. I0 P3 B1 B2 at depth 1 get
// offsets 0, +1, +1 and, once flushed, -2: the distance from each place to the stored position of
// the frame shown there. Unsettled units and undisplayed frames are equal in number, so
// m_waiting[m_settled] exists.
void PictureSequence::settleDisplayOrder(std::size_t mayStayUndisplayed)
{
    while (m_undisplayed.size() > mayStayUndisplayed) {
        const auto next = std::min_element(m_undisplayed.begin(), m_undisplayed.end());
        const std::int64_t place = m_popped + static_cast<std::int64_t>(m_settled);
        EditUnit& unit = m_waiting[m_settled++];
        unit.temporalOffset = toEntryOffset(next->second - place, unit);
        m_undisplayed.erase(next);
    }
}

void PictureSequence::count(const Picture& picture, std::uint64_t bytes)
{
    ++m_statistics.frames;
    m_statistics.bytes += bytes;
    m_statistics.intraOnly = m_statistics.intraOnly && picture.type == Type::I;
    countGroup(picture);

    if (picture.type == Type::B) {
        raise(m_statistics.maxBPictures, ++m_bPictureRun);
    } else if (const std::uint64_t run = std::exchange(m_bPictureRun, 0); run != 0 || m_groupLength > 2) {
        // A closed group need not have B pictures straight after its key frame.
        if (m_usualBPictureRun.value_or(run) != run)
            m_statistics.constantBPictures = false;
        m_usualBPictureRun = run;
    }
}

void PictureSequence::countGroup(const Picture& picture)
{
    if (picture.isKeyFrame) {
        // Compares the length of the group just ended, from the second on. The last group has no
        // key frame after it and may be shorter.
        if (m_groups++ > 1 && m_groupLength != m_firstGroup.size())
            m_statistics.identicalGOPs = false;
        m_groupLength = 0;
        m_statistics.closedGOPs = m_statistics.closedGOPs && picture.isClosed;
    }
    const char type = static_cast<char>(picture.type);
    if (m_groups <= 1)
        m_firstGroup += type;
    else if (m_groupLength >= m_firstGroup.size() || m_firstGroup[m_groupLength] != type)
        m_statistics.identicalGOPs = false;
    raise(m_statistics.maxGOP, ++m_groupLength);
}

} // namespace MXF::SDK::GenericContainer
