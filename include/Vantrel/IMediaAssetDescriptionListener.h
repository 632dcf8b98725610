#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>

namespace Vantrel {

/// Implemented by a host that lets a job decide the tracks of a sample-based output, and wants to learn them.
class VANTREL_API IMediaAssetDescriptionListener : public Core::PublicAllocation {
public:
    virtual ~IMediaAssetDescriptionListener() = default;

    /// Called on the thread that builds or runs the chain, before the first unit and again whenever the tracks change.
    /// The bytes are a media-asset-description document in UTF-8, valid only during the call. A host that pulls takes
    /// its sources here.
    virtual void onMediaAssetDescriptionUpdated(const unsigned char* data, std::size_t size) = 0;
};

using IMediaAssetDescriptionListener_ptr = Core::SharedPtr<IMediaAssetDescriptionListener>;

} // namespace Vantrel
