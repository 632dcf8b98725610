#pragma once

#include "platform/MXF/Metadata/MetadataSet.h"

#include <memory>

namespace MXF::SDK::Metadata::Structural {

/// An empty set of the typed class that is nearest to the key's. For the use of `PartitionMetadata`.
std::unique_ptr<MetadataSet> makeSet(PartitionMetadata& owner, const Types::UniversalLabel& key);

} // namespace MXF::SDK::Metadata::Structural
