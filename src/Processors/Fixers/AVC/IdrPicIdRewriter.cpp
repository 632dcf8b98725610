/*
 * Gives the slices of an edit unit a new idr_pic_id of any code length. What lies between the
 * slices is copied as stored, while each slice, from the byte of its field to the end of its NAL
 * unit, is stripped of escapes into m_payload, put together again around the new field and escaped
 * anew into m_result. The field locations must be in ascending order, as the copying only moves
 * forward. At the end the padding absorbs the difference in length where it can.
 */
#include "Processors/Fixers/AVC/IdrPicIdRewriter.h"

#include "Kiv/Assert.h"
#include "Processors/Fixers/AVC/EmulationPreventionBitWriter.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"

#include <algorithm>
#include <bit>

namespace Vantrel::Processors {
namespace {

using MXF::SDK::DataIO::SyncWordFinder;

/// A NAL unit ends ahead of 00 00 00 or 00 00 01, and never with a zero.
std::size_t endOfNalUnit(std::span<const std::uint8_t> editUnit, std::size_t inside)
{
    // With the last bit masked out, one search for zero finds both 00 00 00 and 00 00 01.
    constexpr std::uint32_t allButLastBitOfPrefix = SyncWordFinder::prefixMask & ~SyncWordFinder::startCodePrefix;
    std::size_t end = inside + SyncWordFinder::search(editUnit.subspan(inside), 0, allButLastBitOfPrefix);
    // Zeros cut off here are not lost, as the caller goes on copying from this end.
    while (end > inside && editUnit[end - 1] == 0)
        --end;
    return end;
}

/// The bits of a payload up to and with its stop bit, the last that is set.
std::uint64_t significantBits(std::span<const std::uint8_t> payload)
{
    while (!payload.empty() && payload.back() == 0)
        payload = payload.first(payload.size() - 1);
    // Two bytes ending in 0x68 give 16 - 3 = 13 bits; a payload of nothing but zeros gives 0.
    return payload.empty() ? 0 : 8 * payload.size() - std::countr_zero(payload.back());
}

/// Takes up to `count` bytes out of the filler-data NAL unit with which the stream ends, if it does.
void shortenFiller(std::vector<std::uint8_t>& stream, std::size_t count)
{
    constexpr std::uint8_t fillerStart[] = {0x00, 0x00, 0x01, 0x0C};
    constexpr std::uint8_t fillerByte = 0xFF;
    constexpr std::uint8_t stopByte = 0x80;
    if (stream.empty() || stream.back() != stopByte)
        return;

    const auto end = stream.end() - 1;
    auto first = end;
    while (first != stream.begin() && first[-1] == fillerByte)
        --first;
    // Erases just ahead of the stop byte, so the unit stays well formed: 00 00 01 0C FF FF FF 80
    // less 2 bytes is 00 00 01 0C FF 80. If `count` exceeds the filler, start code, header and
    // stop byte still remain.
    if (first - stream.begin() >= std::ssize(fillerStart) && std::equal(first - sizeof fillerStart, first, fillerStart))
        stream.erase(end - std::min<std::size_t>(count, end - first), end);
}

} // namespace

unsigned expGolombLength(std::uint32_t value)
{
    // The code is value + 1 in binary behind one zero fewer than it has bits: 0 takes 1 bit, 2
    // takes 3, and 3 takes 5.
    return 2 * std::bit_width(value + 1) - 1;
}

std::span<const std::uint8_t> IdrPicIdRewriter::rewrite(std::span<const std::uint8_t> editUnit,
                                                        const AVCEditUnitInfo& info, std::uint32_t newId)
{
    m_result.clear();
    const auto copyStored = [&](std::span<const std::uint8_t> bytes) {
        m_result.insert(m_result.end(), bytes.begin(), bytes.end());
    };

    std::size_t done = 0;
    for (const Location& location : info.m_idrPicIdFieldLocations) {
        // A location inside the slice just rewritten would make the subtraction below wrap around,
        // so it is refused.
        KIV_ENFORCE(done <= location.m_byteOffset && location.m_byteOffset < editUnit.size(), InvalidFormat,
                    L"AVC slice header lies outside its NAL unit.");
        copyStored(editUnit.subspan(done, location.m_byteOffset - done));
        done = rewriteSlice(editUnit, location, info.m_idrPicId, newId);
    }
    copyStored(editUnit.subspan(done));
    restoreLength(editUnit.size());
    return m_result;
}

std::size_t IdrPicIdRewriter::rewriteSlice(std::span<const std::uint8_t> editUnit, const Location& location,
                                           std::uint32_t oldId, std::uint32_t newId)
{
    const std::size_t end = endOfNalUnit(editUnit, location.m_byteOffset);
    // Also ensures that both parts of the payload taken below lie within this NAL unit.
    KIV_ENFORCE(location.m_headerEndByteOffset < end, InvalidFormat, L"AVC slice header lies outside its NAL unit.");

    m_payload.clear();
    // The header's end is given as an offset into the stored bytes, which may include escapes.
    // Filling the payload in two steps lets its size in between tell where that end lies without
    // them.
    appendPayload(editUnit, location.m_byteOffset, location.m_headerEndByteOffset);
    const std::uint64_t headerEnd = 8 * m_payload.size() + location.m_headerEndBitOffset;
    appendPayload(editUnit, location.m_headerEndByteOffset, end);
    const std::uint64_t afterField = location.m_bitOffset + expGolombLength(oldId);

    // Writes straight behind the bytes already copied, so zeros just ahead of the field count when
    // escapes are put in.
    EmulationPreventionBitWriter writer(m_result);
    writer.copyBits(m_payload, 0, location.m_bitOffset);
    // The leading zeros come from the width alone: an id of 1 is written as 2 in 3 bits, 010.
    writer.writeBits(newId + 1, expGolombLength(newId));
    if (location.m_entropyCodingModeFlag) {
        // CABAC data starts on a byte boundary, after cabac_alignment_one_bits.
        writer.copyBits(m_payload, afterField, headerEnd);
        writer.alignWith(true);
        // The old alignment bits are skipped by rounding up, so a header ending at bit 21 has its
        // data taken from bit 24; the data bytes themselves are not shifted.
        writer.copyBits(m_payload, (headerEnd + 7) / 8 * 8, 8 * m_payload.size());
    } else {
        // Without CABAC the slice data follows the header directly and shifts with it. Copying
        // ends with the stop bit, and endNalUnit pads the last byte afresh.
        writer.copyBits(m_payload, afterField, significantBits(m_payload));
    }
    writer.endNalUnit();
    return end;
}

void IdrPicIdRewriter::appendPayload(std::span<const std::uint8_t> editUnit, std::size_t first, std::size_t end)
{
    for (std::size_t i = first; i < end; ++i) {
        // Looks back in the edit unit rather than in the payload, so an escape is recognised even
        // if its two zeros lie before `first`.
        const bool isEscape =
            editUnit[i] == emulationPreventionByte && i >= 2 && editUnit[i - 1] == 0 && editUnit[i - 2] == 0;
        if (!isEscape)
            m_payload.push_back(editUnit[i]);
    }
}

void IdrPicIdRewriter::restoreLength(std::size_t length)
{
    // Zeros go first, as shortenFiller needs the filler unit's stop byte to be the last of the
    // stream.
    while (m_result.size() > length && m_result.back() == 0)
        m_result.pop_back();
    if (m_result.size() > length)
        shortenFiller(m_result, m_result.size() - length);
    if (m_result.size() < length)
        m_result.resize(length);
}

} // namespace Vantrel::Processors
