#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/IQVBuffer.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

namespace Vantrel::Core {

/// A unique material identifier (SMPTE ST 330), the identity of a package in MXF and AAF files.
class VANTREL_API UMID : public PublicAllocation {
public:
    /// A new identifier; may be called on any thread.
    static SharedPtr<UMID> create();

    virtual ~UMID() = default;

    /// The 68-character text form, valid as long as the object lives.
    virtual const WChar* c_str() const = 0;
    /// The 32 bytes, valid as long as the object lives.
    virtual const DataIO::IQVBuffer& buffer() const = 0;
};

} // namespace Vantrel::Core
