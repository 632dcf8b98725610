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

/// The 32 bytes of a mob's UMID in AAF's stored order: the last sixteen, its material number, as an AUID.
struct AAFMobID {
    std::uint8_t bytes[32];
};

/// A time as the file stores it: `fraction` counts 4 ms.
struct AAFTimeStamp {
    std::int16_t year;
    std::uint8_t month, day, hour, minute, second, fraction;
};

enum AAFMobKind : std::uint32_t {
    kAAFAllMob = 0,
    kAAFMasterMob = 1,
    kAAFFileMob = 2,
    kAAFPhysicalMob = 3,
    kAAFCompositionMob = 4
};

/// One mob of an opened AAF file. Names are UTF-16 text.
class VANTREL_API IAAFMob : public IUnknown {
public:
    using Extends = IUnknown;
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E03");

    /// In bytes, the terminating zero included.
    virtual UzoResult GetNameBufLen(std::uint32_t* bytes) = 0;
    /// `UzoResult_SizeMismatch` if the buffer of `bytes` cannot hold the name and its terminator.
    virtual UzoResult GetName(char16_t* name, std::uint32_t bytes) = 0;
    virtual UzoResult GetMobID(AAFMobID* id) = 0;
    virtual UzoResult GetCreateTime(AAFTimeStamp* time) = 0;

protected:
    ~IAAFMob() = default;
};

/// The mobs of a search, in the order of the file.
class VANTREL_API IEnumAAFMobs : public IUnknown {
public:
    using Extends = IUnknown;
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E04");

    /// `UzoResult_NotFound` after the last one.
    virtual UzoResult NextOne(IAAFMob** mob) = 0;

protected:
    ~IEnumAAFMobs() = default;
};

class VANTREL_API IAAFHeader : public IUnknown {
public:
    using Extends = IUnknown;
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E02");

    virtual UzoResult GetMobs(AAFMobKind kind, IEnumAAFMobs** mobs) = 0;

protected:
    ~IAAFHeader() = default;
};

/// An AAF file that is held in memory, as hosts and plug-ins pass it.
class VANTREL_API IAAFFile : public IUnknown {
public:
    using Extends = IUnknown;
    static constexpr _uzoUID iid = uzoUid("7C0D52E4-91B6-4A3E-8F27-D3A95B6C1E01");

    /// The file as it is now, read once; `UzoResult_Failed` if it is no readable AAF or is closed.
    virtual UzoResult GetHeader(IAAFHeader** header) = 0;

    /// The bytes of the file; none once it is closed.
    virtual const std::uint8_t* GetBytes() const = 0;
    virtual std::size_t GetSize() const = 0;

    /// Gives up the bytes before the last reference goes.
    virtual UzoResult Close() = 0;

protected:
    ~IAAFFile() = default;
};

/// A file object with a copy of the bytes and one reference, which belongs to the caller. Null if memory runs out, or
/// if `bytes` is null and `size` is above zero.
VANTREL_API IAAFFile* createAAFFile(const void* bytes, std::size_t size) noexcept;
