#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/Features.h>

#include <string_view>

namespace Vantrel::Utilities {

/// The process-wide feature toggles, which any thread may read and set. Names are compared exactly;
/// one that was never activated is inactive.
class VANTREL_API IFeatureRegistry {
public:
    virtual bool isFeatureActive(std::wstring_view name) const = 0;
    virtual void setFeatureActive(std::wstring_view name, bool active) = 0;

protected:
    ~IFeatureRegistry() = default;
};

} // namespace Vantrel::Utilities
