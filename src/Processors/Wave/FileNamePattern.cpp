/*
 * Turns a file name pattern and a number into a name by rebuilding the pattern as a checked format
 * for swprintf. The text is walked from left to right: plain characters and "%%" are copied, and a
 * single "%" hands the rest to takeIntegerConversion, which consumes the conversion. Since
 * swprintf gets one argument, a second conversion is refused.
 */
#include "Processors/Wave/FileNamePattern.h"

#include "Kiv/Assert.h"

#include <algorithm>
#include <cwchar>

namespace Vantrel::Processors::Wave {

namespace {

constexpr int longestName = 1023;

/// Takes what follows a "%" off the text of `pattern`, and gives it as a format that is safe for one `unsigned`.
std::wstring takeIntegerConversion(std::wstring_view& text, const std::wstring& pattern)
{
    const auto take = [&](const wchar_t* characters, std::size_t most) {
        const std::wstring_view taken = text.substr(0, std::min(text.find_first_not_of(characters), most));
        text.remove_prefix(taken.size());
        return std::wstring(taken);
    };

    std::wstring format = L"%" + take(L"-+ #0", text.npos);
    // A fifth digit is left in the text and so refused as a conversion: "%12345d" throws. A "*" is
    // refused likewise, as it would need an argument of its own.
    format += take(L"0123456789", 4);
    if (!take(L".", 1).empty())
        format += L"." + take(L"0123456789", 4);
    // Length modifiers are dropped because the argument is a plain unsigned: "%lld" becomes "%d".
    take(L"hlzjt", 2);
    const std::wstring conversion = take(L"diuoxX", 1);
    if (conversion.empty())
        KIV_THROW(InvalidValue, L"The Wave file name pattern '"
                                    << pattern
                                    << L"' holds a conversion that is not of an integer: give it one such as %d, and "
                                       L"write a % of the name as %%.");
    return format + conversion;
}

} // namespace

std::wstring expandFileNamePattern(const std::wstring& pattern, unsigned number)
{
    std::wstring format;
    bool hasConversion = false;
    for (std::wstring_view rest = pattern; !rest.empty();) {
        // Pairs are taken first, so "%%%d" is a literal percent sign followed by a conversion.
        const std::size_t length = rest.starts_with(L"%%") ? 2 : 1;
        const std::wstring_view piece = rest.substr(0, length);
        rest.remove_prefix(length);
        if (piece != L"%") {
            format += piece;
            continue;
        }
        if (hasConversion)
            KIV_THROW(InvalidValue, L"The Wave file name pattern '"
                                        << pattern
                                        << L"' holds more than one conversion: give it one, such as %d, for the "
                                           L"number of the channel.");
        hasConversion = true;
        format += takeIntegerConversion(rest, pattern);
    }

    wchar_t name[longestName + 1];
    const int length = std::swprintf(name, std::size(name), format.c_str(), number);
    // Unlike snprintf, swprintf gives a negative value, not the needed length, when the name does
    // not fit.
    if (length < 0)
        KIV_THROW(InvalidValue, L"The Wave file name that '" << pattern << L"' makes has more than " << longestName
                                                             << L" characters, the most that the library gives one.");
    return name;
}

} // namespace Vantrel::Processors::Wave
