#include "platform/MXF/Metadata/GenerationUIDWriterListener.h"

#include "platform/MXF/Types/Enforce.h"

#include <utility>

namespace MXF::SDK::Metadata::Listeners {

void GenerationUIDWriterListener::writeGeneration()
{
    MXF_ENFORCE(m_identification && m_identification->thisGenerationUID(), Exceptions::OperationNotAllowed,
                "There is no generation to write.");
    for (MetadataSet* set : std::exchange(m_changed, {})) {
        // An identification is a generation, and does not belong to one.
        if (!dynamic_cast<Structural::Identification*>(set))
            set->generationUID(m_identification->thisGenerationUID());
    }
    m_changed.clear();
}

} // namespace MXF::SDK::Metadata::Listeners
