#pragma once

#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Exceptions.h"

#include <string>

namespace Moravel14::Zuvo::Generic {

/// Does some work with the MXF layer, whose failures become an `Exception` of this one, their text after `lead`.
template <class Exception = Exceptions::InvalidFile, class Work>
decltype(auto) translated(Work&& work, const std::wstring& lead = {})
{
    try {
        return work();
    } catch (const MXF::SDK::Exceptions::BadAlloc& failure) {
        throw Exceptions::NotEnoughMemory(failure.what(), failure.file(), failure.line());
    } catch (const MXF::SDK::Exceptions::BaseException& failure) {
        throw Exception(lead + std::wstring(failure.what()), failure.file(), failure.line());
    }
}

} // namespace Moravel14::Zuvo::Generic
