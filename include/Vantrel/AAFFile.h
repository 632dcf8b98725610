#pragma once

#include <Vantrel/Components/IUzoUnknown.h>
#include <Vantrel/Export.h>

#include <cstddef>
#include <cstdint>

/// The type as which an `IAAFFile` is handed to the library.
class VANTREL_API IUnknown : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E00");

protected:
    ~IUnknown() = default;
};

/// An AAF file that is held in memory, as hosts and plug-ins pass it.
class VANTREL_API IAAFFile : public IUnknown {
public:
    using Extends = IUnknown;
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E01");

    /// The bytes of the file; none once it is closed.
    virtual const std::uint8_t* GetBytes() const = 0;
    virtual std::size_t GetSize() const = 0;

    /// Gives up the bytes before the last reference goes.
    virtual UzoResult Close() = 0;

protected:
    ~IAAFFile() = default;
};

/// A file object with a copy of the bytes and one reference, which belongs to the caller. Null if memory runs out.
VANTREL_API IAAFFile* createAAFFile(const void* bytes, std::size_t size) noexcept;
