/*
 * Changes the idr_pic_id of an IDR picture that repeats the value of the one just before it, as
 * H.264 wants consecutive ones to differ. `checkForConsecutiveIDRPicIds()` remembers the last
 * value and, on a repeat, picks a neighbouring one. `patch()` overwrites the fields where the code
 * length and the bytes around them allow it, and `rewrite()` rebuilds the unit otherwise. A
 * repeated zero takes its own path through `replaceZero()`.
 */
#include "Processors/Fixers/AVC/ConsecutiveIdrRepair.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Fixers/WritableSlice.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/MXF/DataIO/ByteCoders.h"

#include <algorithm>
#include <utility>

namespace Vantrel::Processors {
namespace {

using MXF::SDK::ByteCoders::encodeExpGolomb;

/// A neighbouring value, with a code of the same length wherever there is one.
std::uint16_t replacementFor(std::uint16_t id)
{
    if (id == 5)
        return 3;
    // Codes take 3 bits for ids 1 and 2, 5 bits for 3 to 6 and 7 bits for 7 to 14. So 3 becomes 4,
    // but 6 becomes 5, because 7 needs a longer code. 65535 has no neighbour of its length and
    // becomes 65534, which leads to a rewrite. Zero must not come here, as it has no id below it.
    const bool nextFits = id < UINT16_MAX && expGolombLength(id + 1) == expGolombLength(id);
    return nextFits ? id + 1 : id - 1;
}

/// Whether the new code can simply take the place of the old, which it cannot if two zero bytes stand near it
/// before or after: an emulation-prevention byte may then have to come or go.
bool canPatch(std::span<const std::uint8_t> editUnit, const AVCEditUnitInfo& info, std::uint16_t newId)
{
    if (expGolombLength(newId) != expGolombLength(info.m_idrPicId))
        return false;
    return std::ranges::all_of(info.m_idrPicIdFieldLocations, [&](const auto& location) {
        constexpr std::size_t longestCode = 5;
        std::uint8_t window[1 + longestCode + 1];
        // The bytes that the code touches plus one on each side: a 5-bit code at bit 6 spans 2
        // bytes, so the window has 4. The longest code, 33 bits, touches 5 bytes even from bit 7.
        const std::size_t size = 1 + (location.m_bitOffset + expGolombLength(newId) + 7) / 8 + 1;
        const std::size_t first = location.m_byteOffset - 1;
        if (first + size > editUnit.size())
            return false;
        const auto hasZeroPair = [&] { return std::search_n(window, window + size, 2, 0) != window + size; };

        std::copy_n(editUnit.begin() + first, size, window);
        if (hasZeroPair())
            return false;
        encodeExpGolomb(window + 1, size - 1, newId, location.m_bitOffset);
        return !hasZeroPair();
    });
}

} // namespace

void ConsecutiveIdrRepair::checkForConsecutiveIDRPicIds(Slice& editUnit, const AVCEditUnitInfo& info,
                                                        std::optional<std::uint64_t> sizeLimit)
{
    // A unit without such a field breaks the row, so only IDR pictures in directly following units
    // are compared.
    if (info.m_idrPicIdFieldLocations.empty())
        return reset();
    if (m_lastIdrPicId != info.m_idrPicId) {
        m_lastIdrPicId = info.m_idrPicId;
        return;
    }

    if (!std::exchange(m_consecutiveIdrLogged, true)) {
        VANTREL_LOG_WARN(
            L"Consecutive AVC IDR frames detected having the same idr_pic_id value. Fixing the bitstream by "
            L"changing the idr_pic_id on the next frame. This message will only be written once to the log.");
    }
    if (info.m_idrPicId == 0) {
        m_lastIdrPicId = replaceZero(editUnit, info, sizeLimit);
        return;
    }
    const std::uint16_t newId = replacementFor(info.m_idrPicId);
    // The id returned is kept for the next comparison: of three units with id 3, the second
    // becomes 4 and the third, which differs from that, stays 3.
    m_lastIdrPicId = canPatch(editUnit.bytes(), info, newId) ? patch(editUnit, info, newId)
                                                             : rewrite(editUnit, info, newId, sizeLimit);
}

std::uint16_t ConsecutiveIdrRepair::replaceZero(Slice& editUnit, const AVCEditUnitInfo& info,
                                                std::optional<std::uint64_t> sizeLimit)
{
    // Zero is coded in 1 bit and 1 in 3 bits, so this case cannot be patched in its place.
    constexpr std::uint16_t newId = 1;
    VANTREL_LOG_WARN(L"Consecutive AVC IDR frames have idr_pic_id equal to '0'.");
    if (!Utilities::isFeatureActive(Utilities::Features::ENABLE_IDR_PIC_ID_ZERO_FIXER)) {
        VANTREL_LOG_WARN(
            L"Fixing zero idr_pic_id will not be performed as ENABLE_IDR_PIC_ID_ZERO_FIXER toggle is turned off.");
        return newId;
    }
    VANTREL_LOG_WARN(L"This value cannot be fixed without shifting the encoded buffer bitwise, therefore a complete "
                     L"re-write of the outgoing buffer is going to happen.");
    return rewrite(editUnit, info, newId, sizeLimit);
}

std::uint16_t ConsecutiveIdrRepair::patch(Slice& editUnit, const AVCEditUnitInfo& info, std::uint16_t newId) const
{
    switch (m_bufferHandlingMode) {
    case AVCIntraBufferHandlingMode::BUFFER_HANDLING_IN_PLACE: makeWritable(editUnit); break;
    case AVCIntraBufferHandlingMode::BUFFER_HANDLING_COPY: editUnit = Slice::copyOf(editUnit.bytes()); break;
    default: KIV_THROW(InvalidState, L"Unexpected operation mode in AVCIntraNormalizerProcessor.");
    }
    // The slices of a picture must agree on idr_pic_id, so the field of each one is changed.
    for (const auto& location : info.m_idrPicIdFieldLocations) {
        const std::span<std::uint8_t> rest = editUnit.bytes().subspan(location.m_byteOffset);
        encodeExpGolomb(rest.data(), rest.size(), newId, location.m_bitOffset);
    }
    return newId;
}

std::uint16_t ConsecutiveIdrRepair::rewrite(Slice& editUnit, const AVCEditUnitInfo& info, std::uint16_t newId,
                                            std::optional<std::uint64_t> sizeLimit)
{
    // The new unit can be longer than the old. With a limit of 1000, a unit of 990 bytes that
    // becomes 1001 is left as it was; one that already has 1010 may keep that size but not grow.
    const std::span<const std::uint8_t> rewritten = m_rewriter.rewrite(editUnit.bytes(), info, newId);
    // A repeated idr_pic_id does less harm than a last slice cut short.
    if (sizeLimit && rewritten.size() > std::max(*sizeLimit, editUnit.size())) {
        VANTREL_LOG_WARN(
            L"The AVC frame has no room for another idr_pic_id within its fixed size and is left as it is.");
        return info.m_idrPicId;
    }
    editUnit = Slice::copyOf(rewritten);
    return newId;
}

} // namespace Vantrel::Processors
