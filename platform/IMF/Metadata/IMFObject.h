#pragma once

#include "platform/IMF/Types/Types.h"

#include <cstddef>

namespace IMF::SDK::Metadata {

/// The root of the layer's document objects. They are allocated with the class's own operators and held in
/// `Core::IMFSDKPtr`; none is copied once it is in a document.
class IMFObject {
public:
    IMFObject() = default;
    IMFObject(const IMFObject&) = delete;
    IMFObject& operator=(const IMFObject&) = delete;
    virtual ~IMFObject() = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;
};

/// An object that documents name by its UUID.
class IdentifiableIMFObject : public IMFObject {
public:
    explicit IdentifiableIMFObject(const Types::UUID& id = Types::UUID::createUnique()) : m_id(id) {}

    const Types::UUID& id() const { return m_id; }

protected:
    /// For a document object whose id is known only once its document is read.
    void setId(const Types::UUID& id) { m_id = id; }

private:
    Types::UUID m_id;
};

} // namespace IMF::SDK::Metadata
