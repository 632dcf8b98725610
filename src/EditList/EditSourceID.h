#pragma once

#include "Kiv/DataIO/BufferHolder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vantrel::EditList {

/// The identity of the media behind an edit source: two clips play the same media exactly when their identities are
/// equal. Any number of bytes, none for the null identity; the bytes never change, so copies may share them.
class EditSourceID {
public:
    EditSourceID() = default;
    /// A copy of the bytes.
    EditSourceID(const unsigned char* data, std::size_t size);
    /// Pairs of hexadecimal digits without separators; a last single digit is ignored. Throws `InvalidFormat` for
    /// any other character.
    explicit EditSourceID(const std::wstring& hexText);

    static const EditSourceID& nullID();

    bool operator==(const EditSourceID& other) const;
    /// Shorter identities first, identities of one length by their bytes.
    bool operator<(const EditSourceID& other) const;

    const unsigned char* data() const { return m_bytes.ptr(); }
    std::size_t size() const { return m_bytes.size(); }
    bool empty() const { return m_bytes.empty(); }

    /// Lower-case hexadecimal without separators; empty for the null identity.
    std::wstring to_string() const;
    /// The CRC-32 of zlib and Ethernet over the bytes; 0 for the null identity.
    std::uint32_t crc() const;

private:
    Kiv::DataIO::BufferHolder m_bytes;
};

} // namespace Vantrel::EditList
