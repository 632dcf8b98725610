#pragma once

#include "platform/IMF/Core/IMFSDKPtr.h"
#include "platform/IMF/Exceptions.h"

#include <string>
#include <vector>

namespace IMF::SDK::Metadata {

/// An item of a document's list, for the caller to keep; throws `IMFSDKException` beyond the end.
template <class T>
Core::IMFSDKPtr<const T> itemAt(const std::vector<Core::IMFSDKPtr<T>>& items, std::size_t index, const wchar_t* what)
{
    if (index >= items.size())
        throw Exceptions::IMFSDKException(std::wstring(L"There is no ") + what + L" " + std::to_wstring(index) +
                                          L"; there are " + std::to_wstring(items.size()) + L".");
    return items[index];
}

/// Appends a child that the caller may go on filling; a null one is refused.
template <class T>
void appendItem(std::vector<Core::IMFSDKPtr<T>>& items, Core::IMFSDKPtr<T> item, const wchar_t* what)
{
    if (!item)
        throw Exceptions::IMFSDKException(std::wstring(L"A null ") + what + L" cannot be appended.");
    items.push_back(std::move(item));
}

} // namespace IMF::SDK::Metadata
