#pragma once

#include "platform/Components/UzoPtr.h"

#include <Vantrel/Plugins/Pelk.h>

namespace Pelk {

/// A buffer of the manager whose bytes its maker may still fill.
class IWritableBuffer : public IBuffer {
public:
    using Extends = IBuffer;
    static constexpr _uzoUID iid = uzoUid("3D6A51C0-7E24-4B8F-A1D3-0C92F4E6B790");

    virtual std::uint8_t* GetWritableData() = 0;
    /// Shortens the buffer, as after a read that met the end of the file.
    virtual void Truncate(std::size_t byteCount) = 0;

protected:
    ~IWritableBuffer() = default;
};

} // namespace Pelk
