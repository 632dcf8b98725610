#pragma once

#include "platform/AAF/ContainerIF.h"

class IUnknown;

namespace Moravel14::Zuvo::Generic {

/// Opens containers of one type. It has no state, so any thread may use it.
///
/// The answer is null for what is missing, is not of that type, or is an OP-Atom file whose header has not been written
/// yet. What is of that type but damaged throws `InvalidFile`.
class Helper {
public:
    explicit Helper(ContainerIF::Type type) : m_type(type) {}

    std::unique_ptr<ContainerIF> OpenContainer(const std::wstring& path) const;

    /// These two open only AAF. The container needs neither the bytes nor the object afterwards.
    std::unique_ptr<ContainerIF> OpenContainer(std::span<const std::uint8_t> bytes) const;
    std::unique_ptr<ContainerIF> OpenContainer(IUnknown* aafFile) const;

private:
    ContainerIF::Type m_type;
};

inline Helper CreateHelper(ContainerIF::Type type)
{
    return Helper(type);
}

/// The helper that the first bytes of a file call for; nothing if there are none, or they are of neither type.
std::optional<Helper> CreateHelper(const std::wstring& path);

} // namespace Moravel14::Zuvo::Generic
