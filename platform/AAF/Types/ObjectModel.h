#pragma once

#include "platform/AAF/Types/TrackIndex.h"
#include "platform/AAF/Types/Values.h"
#include "platform/MXF/Metadata/Structural/Queries.h"

#include <algorithm>

// Short names, for the sources of this layer, of the object model that it shares with the MXF layer.

namespace Moravel14::Zuvo::Generic {

namespace Structural = MXF::SDK::Metadata::Structural;

using MXF::SDK::Metadata::Bytes, MXF::SDK::Metadata::ByteView, MXF::SDK::Metadata::Element;
using MXF::SDK::Metadata::MetadataSet, MXF::SDK::Metadata::PartitionMetadata;
using MXF::SDK::MetaMetadata::ClassDefinition, MXF::SDK::MetaMetadata::Dictionary;
using MXF::SDK::MetaMetadata::PropertyDefinition, MXF::SDK::MetaMetadata::TypeDefinition;
using MXF::SDK::MetaMetadata::TypeKind;

inline const Dictionary& dictionary()
{
    return *Dictionary::standard();
}

inline const PropertyDefinition& propertyNamed(std::string_view symbol)
{
    return dictionary().propertyNamed(symbol);
}

template <class Value>
Bytes encoded(const Value& value)
{
    return MXF::SDK::Metadata::Coding<Value>::encode(value);
}

inline bool isA(const MetadataSet& set, std::string_view classSymbol)
{
    return set.definition() && set.definition()->isA(dictionary().classNamed(classSymbol));
}

/// Between a UUID and the form that it takes where a label may stand (ST 377-1, 4.2).
inline UUID withHalvesExchanged(UUID::Bytes bytes)
{
    std::rotate(bytes.begin(), bytes.begin() + bytes.size() / 2, bytes.end());
    return bytes;
}

/// An AAF file names its primary mob by ID, whether it holds it or not; an MXF file refers to the package itself.
inline MobID primaryMobID(const Structural::Preface& preface)
{
    const Bytes* stored = preface.value(preface.primaryPackage.definition());
    if (stored && stored->size() == MobID::length())
        return {stored->data(), stored->size()};
    const Structural::GenericPackage* package = preface.primaryPackage();
    return package ? package->packageUID().value_or(NULL_MOB_ID.umid()) : NULL_MOB_ID;
}

} // namespace Moravel14::Zuvo::Generic
