#pragma once

#include <cstdint>

namespace Vantrel::DataIO {

/// Is told, on the writing thread, of every write that reaches a file or fails to.
class IDataSinkListener {
public:
    virtual ~IDataSinkListener() = default;

    /// The position reached and the size asked for. Must not throw.
    virtual void notifyWrite(std::uint64_t position, std::uint64_t size) = 0;
};

} // namespace Vantrel::DataIO
