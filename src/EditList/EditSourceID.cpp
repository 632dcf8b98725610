/*
 * Treats a source identity as a plain byte string, giving it the equality and ordering that map
 * keys need.
 */
#include "EditList/EditSourceID.h"

#include "Kiv/Utilities/StringHelper.h"

#include <boost/crc.hpp>

#include <cstring>

namespace Vantrel::EditList {

using Kiv::Utilities::StringHelper;

EditSourceID::EditSourceID(const unsigned char* data, std::size_t size)
{
    // Zero bytes leave the holder as built by default, which is the null identity.
    if (size != 0)
        m_bytes = Kiv::DataIO::BufferHolder::copyOf(data, size);
}

EditSourceID::EditSourceID(const std::wstring& hexText)
    : m_bytes(StringHelper::decodeHex(hexText.c_str(), hexText.size(), L""))
{
}

const EditSourceID& EditSourceID::nullID()
{
    static const EditSourceID null;
    return null;
}

bool EditSourceID::operator==(const EditSourceID& other) const
{
    // Empty identities skip memcmp, which needs valid pointers even for a size of zero.
    return size() == other.size() && (empty() || std::memcmp(data(), other.data(), size()) == 0);
}

bool EditSourceID::operator<(const EditSourceID& other) const
{
    // Length decides first: the single byte FF sorts before the two bytes 00 01.
    if (size() != other.size())
        return size() < other.size();
    return !empty() && std::memcmp(data(), other.data(), size()) < 0;
}

std::wstring EditSourceID::to_string() const
{
    return StringHelper::encodeHex(data(), size());
}

std::uint32_t EditSourceID::crc() const
{
    if (empty())
        return 0;
    boost::crc_32_type checksum;
    checksum.process_bytes(data(), size());
    return checksum.checksum();
}

} // namespace Vantrel::EditList
