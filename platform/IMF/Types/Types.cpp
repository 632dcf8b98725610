/*
 * Converts UUIDs and moments between their document text and their binary form, and generates
 * random UUIDs. The parsers check the whole value before they build an object, and otherwise throw
 * an exception that quotes the text. Times are converted to UTC when read and are written in UTC,
 * so the original offset is not kept.
 */
#include "platform/IMF/Types/Types.h"

#include "platform/IMF/Exceptions.h"

#include <cstdio>
#include <cwchar>
#include <random>

namespace IMF::SDK::Types {
namespace {

// Gives 0 to 15, or -1 for any other character, which lets the caller test both digits of a pair
// after converting them.
int hexValue(wchar_t digit)
{
    if (digit >= L'0' && digit <= L'9')
        return digit - L'0';
    if (digit >= L'a' && digit <= L'f')
        return digit - L'a' + 10;
    if (digit >= L'A' && digit <= L'F')
        return digit - L'A' + 10;
    return -1;
}

/// The positions of the hyphens in the 36 characters of the hyphenated form.
bool isHyphenPosition(std::size_t position)
{
    return position == 8 || position == 13 || position == 18 || position == 23;
}

} // namespace

UUID UUID::fromString(const std::wstring& text)
{
    std::wstring_view digits = text;
    // Documents write the prefix in either case.
    constexpr std::wstring_view prefix = L"urn:uuid:";
    if (digits.size() >= prefix.size() && wcsncasecmp(digits.data(), prefix.data(), prefix.size()) == 0)
        digits.remove_prefix(prefix.size());

    Bytes bytes{};
    // The length check also bounds the writes below: 36 characters less 4 hyphens leave 32 digits,
    // which are exactly 16 bytes.
    bool valid = digits.size() == 36;
    // A pass handles either one hyphen or one pair of digits; for a pair, the position moves on
    // once in the body and once in the loop header. The digits "1b" give 1 and 11, hence the byte
    // 0x1B.
    for (std::size_t position = 0, byte = 0; valid && position < digits.size(); ++position) {
        if (isHyphenPosition(position)) {
            valid = digits[position] == L'-';
            continue;
        }
        const int high = hexValue(digits[position]);
        const int low = ++position < digits.size() ? hexValue(digits[position]) : -1;
        valid = high >= 0 && low >= 0 && !isHyphenPosition(position);
        if (valid)
            bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (!valid)
        throw Exceptions::IMFSDKException(L"'" + text + L"' is not a UUID.");
    return UUID(bytes);
}

UUID UUID::createUnique()
{
    // Each thread seeds and keeps its own generator, so concurrent calls share no state and need
    // no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    Bytes bytes{};
    // Two 64-bit draws fill the 16 bytes, the lowest byte of each draw first.
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t random = generator();
        for (std::size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(random >> (8 * j));
    }
    // The masks keep the random bits and overwrite only the fixed ones, so this must follow the
    // filling. A byte 0xAB here becomes 0x4B; in the next statement 0xFF becomes 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40; // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80; // RFC 4122 variant
    return UUID(bytes);
}

std::wstring UUID::to_string() const
{
    // 32 digits, 4 hyphens and the terminator.
    wchar_t text[37];
    std::swprintf(text, std::size(text), L"%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  m_bytes[0], m_bytes[1], m_bytes[2], m_bytes[3], m_bytes[4], m_bytes[5], m_bytes[6], m_bytes[7],
                  m_bytes[8], m_bytes[9], m_bytes[10], m_bytes[11], m_bytes[12], m_bytes[13], m_bytes[14], m_bytes[15]);
    return text;
}

DateTime DateTime::fromString(const std::wstring& text)
{
    using namespace std::chrono;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    wchar_t zone[8] = {};
    // A result of 6 means that no zone follows, and the time is then taken as UTC; 7 means that
    // there is one. The width of 7 leaves room for the terminator in the zone buffer. Seconds are
    // read as a floating-point number so that a fraction is accepted; it is cut off later, so 59.9
    // counts as 59.
    const int read =
        std::swscanf(text.c_str(), L"%d-%d-%dT%d:%d:%lf%7ls", &year, &month, &day, &hour, &minute, &second, zone);
    const auto within = [](auto value, auto least, auto most) { return value >= least && value <= most; };
    // The date must exist: a day that its month lacks has no place on the calendar.
    const year_month_day date{std::chrono::year(within(year, 1, 9999) ? year : 0), std::chrono::month(month),
                              std::chrono::day(within(day, 1, 31) ? day : 0)};
    // A second of 60 is a leap second.
    bool valid = read >= 6 && within(year, 1, 9999) && date.ok() && within(hour, 0, 23) && within(minute, 0, 59) &&
                 second >= 0 && second < 61;
    int offsetMinutes = 0;
    // "Z" and a missing zone both leave the offset at zero.
    if (valid && read == 7 && std::wcscmp(zone, L"Z") != 0) {
        int zoneHours = 0, zoneMinutes = 0;
        valid = std::swscanf(zone + 1, L"%d:%d", &zoneHours, &zoneMinutes) == 2 &&
                (zone[0] == L'+' || zone[0] == L'-') && within(zoneHours, 0, 23) && within(zoneMinutes, 0, 59);
        // The offset is subtracted from the local time to reach UTC: 12:00 at "+02:00" gives 120
        // minutes, hence 10:00Z, and at "-05:30" it gives -330 minutes, hence 17:30Z.
        offsetMinutes = (zone[0] == L'-' ? -1 : 1) * (zoneHours * 60 + zoneMinutes);
    }
    if (!valid)
        throw Exceptions::IMFSDKException(L"'" + text + L"' is not a date and time.");

    // The clock counts finer than seconds, so it spans only some centuries around 1970.
    const sys_seconds moment =
        sys_days(date) + hours(hour) + minutes(minute - offsetMinutes) + seconds(static_cast<int>(second));
    if (moment < floor<seconds>(Clock::time_point::min()) || moment > floor<seconds>(Clock::time_point::max()))
        throw Exceptions::IMFSDKException(L"'" + text + L"' lies beyond the dates that can be held.");
    return DateTime(time_point_cast<Clock::duration>(moment));
}

std::wstring DateTime::to_string() const
{
    using namespace std::chrono;
    // Rounding down instead of towards zero keeps the time of day non-negative before 1970: one
    // second before the epoch is 1969-12-31 with 23:59:59, not a negative time on 1970-01-01.
    const sys_days date = floor<days>(m_time);
    const year_month_day ymd(date);
    const hh_mm_ss clock(floor<seconds>(m_time - date));
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%04d-%02u-%02uT%02ld:%02ld:%02ldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(clock.hours().count()), static_cast<long>(clock.minutes().count()),
                  static_cast<long>(clock.seconds().count()));
    return text;
}

} // namespace IMF::SDK::Types
