#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/FileWritingPolicy.h>
#include <Vantrel/Notifications/INotificationChannel.h>
#include <Vantrel/QVBufferHolder.h>
#include <Vantrel/Types.h>

#include <cstddef>
#include <memory>

namespace Vantrel {

class MediaParameters;
class ProductInfo;

namespace AAF {

/// Makes the AAF of a master clip, in memory, for media that a MediaAssetDescription document describes.
///
/// Construct it, call the setters in any order, then `createAAF`. The first AAF is kept: later calls of `createAAF`
/// return the same bytes, and every setter then throws `InvalidState`. A creator serves one thread at a time;
/// `createAAF` blocks until the registered notification channels have delivered the AAF, or their timeout has passed.
class VANTREL_API AAFCreator : public Core::PublicAllocation {
public:
    /// Throws if the document does not describe an asset.
    AAFCreator(const Core::UInt8* mediaAssetDescription, std::size_t size, const ProductInfo& productInfo);
    ~AAFCreator();
    AAFCreator(const AAFCreator&) = delete;
    AAFCreator& operator=(const AAFCreator&) = delete;

    /// The bytes of the AAF file.
    DataIO::QVBufferHolder createAAF();

    /// The master and physical source mob IDs, the tape name, the kind of physical source and its start timecode.
    void setMediaParameters(const MediaParameters& parameters);
    /// Without one the AAF is a finished snapshot with every track as long as the asset.
    void setFileWritingPolicy(FileWritingPolicy_ptr policy);
    /// A channel that `createAAF` hands the new AAF to, as a job's channels are told of the AAF that it writes. A
    /// failure of a channel comes out of `createAAF`.
    void registerNotificationChannel(Notifications::INotificationChannel_ptr notificationChannel);
    /// How long `createAAF` waits for the channels; 30000 by default.
    void setNotificationTimeout(Core::Int64 milliseconds);
    /// Each file mob takes the package UID of its track, which must be set and unique; otherwise it gets a new one.
    void setKeepFileMobIDs(bool keepFileMobIDs);
    /// A clip that was edited while it was captured has come to its end.
    void setEWCFinished(bool finished);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace AAF
} // namespace Vantrel
