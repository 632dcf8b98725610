#pragma once

#include "platform/MXF/Types/Enforce.h"

#include <cstdint>
#include <string>

namespace MXF::SDK::KLV {

/// Runs a parser of bytes in memory and adds, to the failure of a length, what was being parsed and where it stands in
/// the file.
template <class Parser>
auto parseAt(std::wstring_view what, std::uint64_t fileOffset, Parser parse)
{
    try {
        return parse();
    } catch (const Exceptions::InvalidLength& failure) {
        throw Exceptions::InvalidLength(L"The " + std::wstring(what) + L" at offset " + std::to_wstring(fileOffset) +
                                        L" is damaged: " + failure.what());
    }
}

} // namespace MXF::SDK::KLV
