#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

#include <cstddef>

inline constexpr _uzoUID IID_IUzoMalloc = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F107");

/// Lets a caller decide in which memory a component stores its result.
class VANTREL_API IUzoMalloc : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoMalloc;

    /// Both return null on failure.
    virtual void* Alloc(std::size_t size) = 0;
    virtual void* Realloc(void* memory, std::size_t size) = 0;

    virtual void Free(void* memory) = 0;
    virtual std::size_t GetSize(void* memory) = 0;

    /// 1 when the memory came from this allocator, 0 when it did not.
    virtual int DidAlloc(void* memory) = 0;

    virtual void HeapMinimize() = 0;
};
