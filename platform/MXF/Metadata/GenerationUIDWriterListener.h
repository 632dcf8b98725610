#pragma once

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Preface.h"

#include <set>

namespace MXF::SDK::Metadata::Listeners {

/// Notes the sets that change, so that they can be marked as the work of a new generation (ST 377-1, 7.5.2).
class GenerationUIDWriterListener final : public MetadataListener {
public:
    void setIdentification(const Structural::Identification& identification) { m_identification = &identification; }

    void setChanged(MetadataSet& set) override { m_changed.insert(&set); }

    /// Gives the identification's generation UID to every set that has changed since the listener was added.
    void writeGeneration();

private:
    const Structural::Identification* m_identification = nullptr;
    std::set<MetadataSet*> m_changed;
};

} // namespace MXF::SDK::Metadata::Listeners
