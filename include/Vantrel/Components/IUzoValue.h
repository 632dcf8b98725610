#pragma once

#include <Vantrel/Components/IUzoComponentFactory.h>

#include <cstddef>

inline constexpr _uzoUID IID_IUzoValue = uzoUid("5B1E0A70-3C52-4F0B-9D41-7A6E20C4F106");

/// An immutable value of one of the `UzoTypeID_` types.
class VANTREL_API IUzoValue : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IUzoValue;

    virtual UzoResult GetValueInfo(_uzoUID* typeId, std::size_t* byteCount) = 0;

    /// Fails when the value has another type, or more bytes than `byteCount`.
    virtual UzoResult CopyValue(const _uzoUID& typeId, std::size_t byteCount, void* value) = 0;

protected:
    ~IUzoValue() = default;
};
