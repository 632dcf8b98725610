/*
 * Wraps a typed run of bytes in a component that cannot change after construction. The `makeValue`
 * overloads choose the type identifier and size, and `Value` copies the bytes, so the source may
 * go away afterwards.
 */
#include "platform/Components/Value.h"

#include "platform/Components/Component.h"

#include <cstring>

namespace Jovix::Uzo {
namespace {

class Value : public Implements<IUzoValue> {
public:
    Value(const _uzoUID& typeId, const void* bytes, std::size_t byteCount)
        : m_typeId(typeId), m_bytes(static_cast<const char*>(bytes), byteCount)
    {
    }

    UzoResult GetValueInfo(_uzoUID* typeId, std::size_t* byteCount) override
    {
        if (!typeId || !byteCount)
            return UzoResult_InvalidArgument;
        *typeId = m_typeId;
        *byteCount = m_bytes.size();
        return UzoResult_OK;
    }

    // `byteCount` is the capacity of the buffer, not an exact size: for a 16-byte value, 20 is
    // accepted and 16 bytes are written, while 8 gives `UzoResult_SizeMismatch`.
    UzoResult CopyValue(const _uzoUID& typeId, std::size_t byteCount, void* value) override
    {
        if (!value || typeId != m_typeId)
            return UzoResult_InvalidArgument;
        if (byteCount < m_bytes.size())
            return UzoResult_SizeMismatch;
        std::memcpy(value, m_bytes.data(), m_bytes.size());
        return UzoResult_OK;
    }

private:
    const _uzoUID m_typeId;
    // Built with an explicit length, so zero bytes inside the value are kept.
    const std::string m_bytes;
};

} // namespace

UzoPtr<IUzoValue> makeValue(const _uzoUID& typeId, const void* bytes, std::size_t byteCount)
{
    return makeComponent<Value>(typeId, bytes, byteCount);
}

UzoPtr<IUzoValue> makeValue(const _uzoUID& value)
{
    return makeComponent<Value>(UzoTypeID_UID, &value, sizeof value);
}

UzoPtr<IUzoValue> makeValue(const _uzoRational64& value)
{
    return makeComponent<Value>(UzoTypeID_Rational64, &value, sizeof value);
}

UzoPtr<IUzoValue> makeValue(const std::wstring& value)
{
    // The terminator is stored too: "ab" takes 3 wide characters, 12 bytes where `wchar_t` has 4.
    return makeComponent<Value>(UzoTypeID_UnicodeString, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
}

} // namespace Jovix::Uzo
