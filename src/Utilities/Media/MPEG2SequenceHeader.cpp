#include "Utilities/Media/MPEG2SequenceHeader.h"

#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"

#include <algorithm>

namespace Vantrel::Utilities::EssenceUtilities::MPEG2 {

using MXF::SDK::DataIO::Slice;
using MXF::SDK::DataIO::SyncWordFinder;
using enum MXF::SDK::GenericContainer::MPEG::MPEG2Video::StartCode;

namespace {

constexpr std::size_t startCodeSize = 4;

/// Where the next start code lies wholly within the bytes from `from` on, or their size.
std::size_t nextStartCode(std::span<const std::uint8_t> bytes, std::size_t from)
{
    return from +
           SyncWordFinder::search(bytes.subspan(from), SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
}

/// What may stand between a sequence header and the group or picture that it leads.
bool belongsToSequenceHeader(std::uint8_t code)
{
    return code == ExtensionStartCode || code == UserDataStartCode;
}

/// A picture start code, or one of a slice.
bool beginsPictureData(std::uint8_t code)
{
    return code <= LastSliceStartCode;
}

} // namespace

std::span<const std::uint8_t> leadingSequenceHeader(std::span<const std::uint8_t> unit)
{
    std::size_t at = nextStartCode(unit, 0);
    for (; at + startCodeSize <= unit.size(); at = nextStartCode(unit, at + startCodeSize)) {
        const std::uint8_t code = unit[at + 3];
        if (code == SequenceHeaderCode)
            break;
        if (beginsPictureData(code))
            return {};
    }
    if (at + startCodeSize > unit.size())
        return {};

    std::size_t end = nextStartCode(unit, at + startCodeSize);
    while (end + startCodeSize <= unit.size() && belongsToSequenceHeader(unit[end + 3]))
        end = nextStartCode(unit, end + startCodeSize);
    return unit.subspan(at, std::min(end, unit.size()) - at);
}

Slice prepended(std::span<const std::uint8_t> header, const Slice& picture)
{
    Slice joined = Slice::allocate(header.size() + picture.size());
    std::copy(header.begin(), header.end(), joined.begin());
    std::copy(picture.begin(), picture.end(), joined.begin() + header.size());
    return joined;
}

} // namespace Vantrel::Utilities::EssenceUtilities::MPEG2
