#pragma once

#include "platform/AAF/Types/ObjectModel.h"

// The object model keeps values in the MXF coding, which is big-endian and gives arrays a header. These functions go
// between that and the coding of a compound file. Bytes that cannot be of the type throw the MXF layer's
// `InvalidLength`.

namespace Moravel14::Zuvo::Generic::Storage {

inline constexpr std::uint8_t littleEndian = 'L';

/// How the `properties` stream holds a property.
enum class StoredForm : std::uint16_t {
    Data = 0x82,
    StrongReference = 0x22,
    StrongReferenceVector = 0x32,
    StrongReferenceSet = 0x3A,
    WeakReference = 0x02,
    WeakReferenceVector = 0x12,
};

/// The two properties of the root storage, which no class defines.
struct RootProperty {
    std::uint16_t id;
    std::string_view name;
    UniversalLabel label;
};

inline constexpr RootProperty metaDictionaryProperty{1, "MetaDictionary", "060e2b34.01010102.0d010301.01010100"_ul};
inline constexpr RootProperty headerProperty{2, "Header", "060e2b34.01010102.0d010301.01020100"_ul};

inline constexpr std::uint16_t firstDynamicPropertyID = 0x8000;

Bytes storedAUID(const UniversalLabel& label);
UniversalLabel labelOfAUID(ByteView stored);

/// The storage of one element of a vector or set.
std::string elementName(const std::string& baseName, std::uint32_t localKey);
std::string hexadecimal(std::uint32_t number);

/// A class's label has another byte 5 than the key of its MXF set.
UniversalLabel classLabel(const ClassDefinition& definition);

Bytes toStored(const TypeDefinition& type, ByteView value);
Bytes fromStored(const TypeDefinition& type, ByteView stored);

/// The same for a property, a few of which are coded otherwise than their type says.
Bytes fromStored(const PropertyDefinition& property, ByteView stored);

/// The stored value that stands for nothing known: zeros, or an empty text or array.
Bytes storedBlank(const TypeDefinition& type);

/// Texts in UTF-16, each with its terminator.
Bytes storedText(std::string_view utf8);
std::string textOfStored(ByteView stored);

/// Of a stored value; 0 for a type whose values differ in size.
std::size_t sizeOf(const TypeDefinition& type);

/// Items with the header that MXF gives a batch.
Bytes batchOf(std::size_t itemSize, ByteView items);

/// Whether the MXF coding of an array or set of this type is just its elements, without the header of a batch.
bool isBareArray(const TypeDefinition& type);

} // namespace Moravel14::Zuvo::Generic::Storage
