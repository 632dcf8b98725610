#pragma once

#include "Kiv/ISerializer.h"

namespace Kiv {

/// An object that can write itself as XML.
class ISerializable {
public:
    virtual ~ISerializable() = default;

    /// Writes the object's content into the element that the caller has opened, and leaves that element current.
    virtual void store(ISerializer& serializer) const = 0;
};

} // namespace Kiv
