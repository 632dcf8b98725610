#pragma once

#include "platform/AAF/Storage/CompoundFile.h"
#include "platform/AAF/Types/ObjectModel.h"

namespace Moravel14::Zuvo::Generic::Storage {

/// The objects under the file's header, without its definitions and any embedded essence. A weak reference becomes the
/// ID of its target, as in MXF. An object of an unknown class counts as one of its nearest known ancestor, and unknown
/// properties are stepped over.
std::shared_ptr<PartitionMetadata> readAAF(const StorageReader& root);

/// The file of a preface and all it owns. It adds the meta-dictionary and the definitions that are referred to, and
/// gives blank values to what AAF requires and the objects lack.
Bytes writeAAF(const Structural::Preface& preface);

} // namespace Moravel14::Zuvo::Generic::Storage
