#pragma once

#include "platform/MXF/Metadata/Dictionary/Dictionary.h"

/// The tables from which the dictionary is built. They follow the SMPTE metadata registers and the AAF object
/// specification; the entries named "Zuvo..." and the type "BoundsBox" are private. Rows refer to each other by symbol.
namespace MXF::SDK::MetaMetadata::Rows {

/// In place of an AAF name: AAF uses the register's symbol, or its baseline model lacks the entry.
inline constexpr std::string_view sameName = "=";
inline constexpr std::string_view extension;

inline constexpr std::uint16_t dynamic = 0;

inline constexpr unsigned requiredInMXF = 1;
inline constexpr unsigned requiredInAAF = 2;
inline constexpr unsigned required = requiredInMXF | requiredInAAF;
inline constexpr unsigned unique = 4;

inline constexpr bool concrete = true;
inline constexpr bool abstract = false;

struct Property {
    Types::UniversalLabel label;
    std::string_view symbol;
    std::string_view aafName;
    std::uint16_t localTag;
    std::string_view type;
    unsigned flags = 0;
};

struct Class {
    Types::UniversalLabel key;
    std::string_view symbol;
    std::string_view aafName;
    std::string_view parent;
    bool isConcrete;
    std::span<const Property> properties = {};
};

struct Member {
    std::string_view name;
    std::string_view type = {};
    std::int64_t value = 0;
    Types::UniversalLabel label = {};
};

struct Type {
    Types::UniversalLabel label;
    std::string_view name;
    TypeKind kind;
    std::string_view base = {};
    std::uint32_t size = 0;
    std::span<const Member> members = {};
};

std::span<const Class> structureClasses();
std::span<const Class> descriptorClasses();
std::span<const Class> subDescriptorClasses();
std::span<const Class> definitionClasses();
std::span<const Type> types();

} // namespace MXF::SDK::MetaMetadata::Rows
