#pragma once

#include "platform/MXF/KLV/Keys.h"
#include "platform/MXF/KLV/Value.h"

#include <cstddef>
#include <cstdint>

namespace MXF::SDK::KLV {

/// A KLV packet (ST 336) whose key and length have been read and whose value still lies in the source.
class Packet {
public:
    /// `keyAbsoluteOffset` is only reported, so the value may lie in another source than the key did.
    Packet(const Key& key, std::size_t berLength, std::uint64_t keyAbsoluteOffset, const Value& value)
        : m_key(key), m_berLength(berLength), m_keyOffset(keyAbsoluteOffset), m_value(value)
    {
    }

    const Key& key() const { return m_key; }
    const Value& value() const { return m_value; }

    std::uint64_t length() const { return m_value.totalLength(); }               ///< Of the value.
    std::size_t berLength() const { return m_berLength; }                        ///< Of the length field.
    std::uint64_t klvLength() const { return keySize + m_berLength + length(); } ///< Of all three.

    std::uint64_t keyAbsoluteOffset() const { return m_keyOffset; }
    std::uint64_t valueAbsoluteOffset() const { return m_keyOffset + keySize + m_berLength; }
    std::uint64_t endAbsoluteOffset() const { return m_keyOffset + klvLength(); }

private:
    Key m_key;
    std::size_t m_berLength;
    std::uint64_t m_keyOffset;
    Value m_value;
};

} // namespace MXF::SDK::KLV
