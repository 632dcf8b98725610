#pragma once

#include "Model/PixelFormat.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace Vantrel::IMF {

/// The end of a refusal, which names where the rule stands. A `clause` is "Table 2" or "section 6.1.1".
std::wstring definedInApp2(const wchar_t* clause);
std::wstring definedInApp2E(const wchar_t* clause);
std::wstring definedInBoth(const wchar_t* clauseOfApp2, const wchar_t* clauseOfApp2E);

// The refusals that several rules share
void requireRGBOrYCbCr(ColorModel colorModel);
[[noreturn]] void refuseUnknownColorimetry();

template <class T>
bool isOneOf(const T& value, std::initializer_list<std::type_identity_t<T>> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

} // namespace Vantrel::IMF
