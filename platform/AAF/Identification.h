#pragma once

#include "platform/AAF/Types/Values.h"
#include "platform/MXF/Types/ProductVersion.h"

#include <optional>
#include <string>

namespace Moravel14::Zuvo::Generic {

/// A program that has a hand in writing a file.
struct ProductIdentificationSet {
    std::wstring companyName;
    std::wstring productName;
    std::wstring productVersionString;
    std::optional<MXF::SDK::Types::ProductVersion> productVersion;
    UUID productID; ///< In the byte order of an MXF file.
};

/// The process-wide identification of this layer's client, which goes into every file that is started from then on.
/// Any thread may call these. `InitClientID` replaces an earlier one, with no moment in between that has none.
void InitClientID(ProductIdentificationSet identification);
void ResetClientID();
std::optional<ProductIdentificationSet> GetClientID();

/// The product on whose behalf the client writes a file.
struct UserProductInfo {
    std::wstring companyName;
    std::wstring productName;
    std::wstring productVersion;
    std::wstring productUID; ///< As AAF spells it: 8-4-4-4-12 digits, the halves of the MXF form exchanged.

    /// Nothing if the product UID is malformed.
    std::optional<ProductIdentificationSet> identification() const;
};

} // namespace Moravel14::Zuvo::Generic
