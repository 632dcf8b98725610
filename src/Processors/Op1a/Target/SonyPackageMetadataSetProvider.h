/*
 * Prepares one block of bytes with the file package's UID and hands out that same block for each
 * system item. The final UID must be set before items are requested; until then the block holds a
 * default one.
 */
#pragma once

#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Writing/SystemItemGenerator.h"

#include <algorithm>

namespace Vantrel::Processors::Op1a {

/// Makes each system item name the file package, as RDD 9 asks.
class SonyPackageMetadataSetProvider final : public MXF::SDK::GenericContainer::PackageMetadataSetProvider {
public:
    SonyPackageMetadataSetProvider() { setSourcePackageUID({}); }

    void setSourcePackageUID(const MXF::SDK::Types::UMID32& uid)
    {
        using MXF::SDK::GenericContainer::umidItemTag;
        // One byte of tag and two of length, high byte first: 0, 32 for a 32-byte UMID, 35 bytes
        // in all.
        constexpr std::uint8_t tagAndLength[] = {umidItemTag, 0, MXF::SDK::Types::UMID32::size()};
        m_item = MXF::SDK::DataIO::Slice::allocate(sizeof tagAndLength + uid.size());
        std::ranges::copy(uid.bytes(), std::ranges::copy(tagAndLength, m_item.begin()).out);
    }

    MXF::SDK::DataIO::Slice nextPackageMetadataSet(std::uint8_t& itemCount) override
    {
        // Added to the caller's count, not assigned.
        ++itemCount;
        return m_item;
    }

private:
    MXF::SDK::DataIO::Slice m_item;
};

} // namespace Vantrel::Processors::Op1a
