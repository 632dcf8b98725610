/*
 * Makes mob IDs from raw bytes or newly generated, and prints them, leaving the work to the UMID
 * that each one wraps.
 */
#include "platform/AAF/Types/MobID.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Types/Factories.h"

namespace Moravel14::Zuvo::Generic::Types {

MobID::MobID(const std::uint8_t* bytes, std::size_t size)
{
    // Must come before the bytes are read, because the UMID gets only a pointer and cannot check
    // the length itself.
    MXF_ENFORCE(size == length(), Exceptions::IndexOutOfBounds, "A mob ID has 32 bytes.");
    m_umid = MXF::SDK::Types::UMID32(bytes);
}

MobID MobID::createUnique()
{
    using namespace MXF::SDK::Types::Factories::UID;
    return generateBasicUMID(MaterialType::NotIdentified, MaterialNumberType::UUID, InstanceNumberType::Undefined);
}

WStringPtr MobID::to_string() const
{
    return m_umid.toString(MXF::SDK::Types::StringRepresentation::MobID);
}

} // namespace Moravel14::Zuvo::Generic::Types
