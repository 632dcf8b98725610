#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace MXF::SDK::Metadata::Structural {
class GenericPackage;
}

namespace Moravel14::Zuvo::Generic {

/// The attributes of this group are stored as the mob's user comments. Those of any other are stored among its
/// attributes, as "group:name".
inline constexpr std::wstring_view userAttributeGroup = L"_USER";

/// A tagged value of a mob.
struct MobAttribute {
    using Value = std::variant<std::int64_t, std::wstring>;

    std::wstring group;
    std::wstring name;
    Value value;
};

/// Those whose values are integers or texts.
std::vector<MobAttribute> readAttributes(const MXF::SDK::Metadata::Structural::GenericPackage& package);
void addAttribute(MXF::SDK::Metadata::Structural::GenericPackage& package, const MobAttribute& attribute);

/// The integer or text in a value of the type Indirect, which is the same in MXF and AAF; nothing for any other.
std::optional<MobAttribute::Value> decodeIndirect(std::span<const std::uint8_t> bytes);

} // namespace Moravel14::Zuvo::Generic
