#pragma once

#include "platform/MXF/Metadata/Dictionary/Dictionary.h"

#include <string>

namespace Vantrel::Utilities {

/// Sets the MXF layer up, the first time anything needs it, and holds what all readers and writers share.
class MXFSDKInitializer {
public:
    static MXFSDKInitializer& instance();

    MXF::SDK::MetaMetadata::Dictionary_ptr GetDictionary() const { return m_dictionary; }

    /// The Platform property of the identifications that this library writes.
    const std::wstring& GetPlatformString() const { return m_platformString; }

private:
    MXFSDKInitializer();

    const MXF::SDK::MetaMetadata::Dictionary_ptr m_dictionary;
    const std::wstring m_platformString;
};

} // namespace Vantrel::Utilities
