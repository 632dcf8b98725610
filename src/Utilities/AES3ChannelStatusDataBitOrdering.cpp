#include "Utilities/AES3ChannelStatusDataBitOrdering.h"

namespace Kiv::Basic {

namespace {

using BitOrdering = Vantrel::Utilities::AES3ChannelStatusDataBitOrdering;

constexpr EnumEntry<BitOrdering> bitOrderingNames[] = {
    {BitOrdering::Preserve, L"Preserve"},
    {BitOrdering::LSBFirst, L"LSBFirst"},
    {BitOrdering::MSBFirst, L"MSBFirst"},
};

} // namespace

template <>
constinit const EnumTable<BitOrdering> EnumToStringMap<BitOrdering>::s_instance{bitOrderingNames};

} // namespace Kiv::Basic
