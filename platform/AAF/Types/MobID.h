#pragma once

#include "platform/MXF/Types/UMID32.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Moravel14::Zuvo::Generic::Types {

using WStringPtr = std::wstring;

/// The identity of a mob: a basic UMID, held in the byte order of ST 330 and not in that of a stored AAF file.
class MobID {
public:
    constexpr MobID() = default;
    constexpr MobID(const MXF::SDK::Types::UMID32& umid) : m_umid(umid) {}

    /// Throws `IndexOutOfBounds` unless `size` is 32.
    MobID(const std::uint8_t* bytes, std::size_t size);

    /// May be called from any thread.
    static MobID createUnique();

    constexpr const std::uint8_t* buffer() const { return m_umid.rawBuffer(); }
    static constexpr std::size_t length() { return MXF::SDK::Types::UMID32::size(); }
    constexpr const MXF::SDK::Types::UMID32& umid() const { return m_umid; }

    /// 64 hexadecimal digits in groups of 26, 6, 16, 12 and 4, joined by hyphens.
    WStringPtr to_string() const;

    constexpr explicit operator bool() const { return !m_umid.isNull(); }
    friend constexpr std::strong_ordering operator<=>(const MobID&, const MobID&) = default;

private:
    MXF::SDK::Types::UMID32 m_umid;
};

inline constexpr MobID NULL_MOB_ID;

} // namespace Moravel14::Zuvo::Generic::Types
