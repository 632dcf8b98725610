/*
 * Makes its values from two system sources, the kernel's random bytes and the system clock, and
 * keeps no state between calls. The UMID maker takes its material number from the UUID maker, so a
 * failure to get random bytes leaves either of them as an `IOError`.
 */
#include "platform/MXF/Types/Factories.h"

#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

namespace MXF::SDK::Types::Factories {

UUID UID::generateUUID()
{
    // Asking the kernel each time leaves no generator state for a forked host process to repeat.
    UUID id;
    MXF_ENFORCE(getentropy(id.rawBuffer(), id.size()) == 0, Exceptions::IOError, "The system gives no random bytes.");
    id[6] = (id[6] & 0x0F) | 0x40; // RFC 4122: version 4,
    id[8] = (id[8] & 0x3F) | 0x80; // variant 1
    return id;
}

UMID32 UID::generateBasicUMID(MaterialType materialType, MaterialNumberType materialNumberType,
                              InstanceNumberType instanceNumberType)
{
    constexpr std::uint8_t label[] = {0x06, 0x0A, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01};
    constexpr std::uint8_t basicLength = 0x13;

    UMID32 umid;
    // `next` walks on behind the ten label bytes, so the order of these writes fixes the layout.
    // With the default arguments byte 12 becomes 0x10 | 0x02 = 0x12.
    std::uint8_t* next = std::copy(std::begin(label), std::end(label), umid.rawBuffer());
    *next++ = static_cast<std::uint8_t>(materialType);
    *next++ = static_cast<std::uint8_t>(materialNumberType) | static_cast<std::uint8_t>(instanceNumberType);
    *next = basicLength;
    // The material number fills the tail of the UMID. The bytes between it and the length byte are
    // not written, which leaves the instance number at 0.
    const UUID materialNumber = generateUUID();
    std::copy_n(materialNumber.rawBuffer(), UUID::size(), umid.rawBuffer() + UMID32::size() - UUID::size());
    return umid;
}

Types::TimeStamp TimeStamp::getCurrentDate()
{
    using namespace std::chrono;
    // One clock reading serves both date and time, so they cannot fall on different sides of
    // midnight. The result is in UTC.
    const auto now = floor<milliseconds>(system_clock::now());
    const auto midnight = floor<days>(now);
    const year_month_day date(midnight);
    const hh_mm_ss time(now - midnight);
    // The last field counts units of four milliseconds, so that 0 to 999 fits a byte as 0 to 249.
    return {static_cast<std::int16_t>(int(date.year())),
            static_cast<std::uint8_t>(unsigned(date.month())),
            static_cast<std::uint8_t>(unsigned(date.day())),
            static_cast<std::uint8_t>(time.hours().count()),
            static_cast<std::uint8_t>(time.minutes().count()),
            static_cast<std::uint8_t>(time.seconds().count()),
            static_cast<std::uint8_t>(time.subseconds().count() / 4)};
}

} // namespace MXF::SDK::Types::Factories
