#pragma once

#include "Model/Forward.h"

#include <memory>

namespace MXF::SDK::Metadata::Structural {
class FileDescriptor;
}

namespace Vantrel::AAF {

/// Makes the file descriptor that an AAF, or an OP-Atom file, gives one essence track.
class IAAFDescriptorCreator {
public:
    /// A new descriptor that belongs to no file; never null. A track that cannot be described throws.
    virtual std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>
    createTrackDescriptor(const EssenceTrackInfo& trackInfo) const = 0;

protected:
    ~IAAFDescriptorCreator() = default;
};

} // namespace Vantrel::AAF
