#include "Ozm/OzmUtilities.h"

#include <algorithm>

namespace Vantrel::Ozm {

using MXF::SDK::Types::UMID32;

namespace {

/// Turns the first three fields of the material number around; its own inverse.
void swapMaterialNumberFields(std::uint8_t* bytes)
{
    std::reverse(bytes + 16, bytes + 20);
    std::swap(bytes[20], bytes[21]);
    std::swap(bytes[22], bytes[23]);
}

} // namespace

AAFMobID OzmUtilities::UMID32ToAAFMobId(const UMID32& umid)
{
    AAFMobID mobID{};
    std::copy_n(umid.rawBuffer(), UMID32::size(), mobID.bytes);
    swapMaterialNumberFields(mobID.bytes);
    return mobID;
}

UMID32 OzmUtilities::AAFMobIdToUMID32(const AAFMobID& mobID)
{
    UMID32 umid(mobID.bytes);
    swapMaterialNumberFields(umid.rawBuffer());
    return umid;
}

std::wstring OzmUtilities::UMID32ToMobIDString(const UMID32& umid)
{
    return umid.toString(MXF::SDK::Types::StringRepresentation::MobID);
}

} // namespace Vantrel::Ozm
