#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/IMediaAsset.h>
#include <Vantrel/IMediaAssetDescriptionListener.h>
#include <Vantrel/ISampleBasedOutputAsset.h>
#include <Vantrel/ISampleBasedPushInputAsset.h>
#include <Vantrel/InFileEditTargetAsset.h>
#include <Vantrel/InputMediaCut.h>
#include <Vantrel/MediaParameters.h>
#include <Vantrel/Notifications/INotificationChannel.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>
#include <memory>

class IUnknown;

namespace Vantrel {

using InputMediaCut_ptr = Core::SharedPtr<InputMediaCut>;

/// What to read, which part of it, what to write and whom to tell.
///
/// A copy, such as the one that a media session keeps, shares the assets, the cut and the channels, and has media
/// parameters of its own. Not synchronised.
class VANTREL_API JobDefinition : public Core::PublicAllocation {
public:
    JobDefinition();
    JobDefinition(const JobDefinition& other);
    JobDefinition& operator=(const JobDefinition& other);
    ~JobDefinition();

    /// Assets, cut and parameters are compared by value, channels by identity.
    bool operator==(const JobDefinition& other) const;

    /// Null when not set.
    IMediaAsset* inputAsset() const;
    IMediaAsset* targetAsset() const;
    void setInputMediaAsset(const IMediaAsset_ptr& asset);
    void setTargetMediaAsset(const IMediaAsset_ptr& asset);

    /// Each of these replaces the input or the target by a new asset and returns it, to be filled in.
    FileBasedAsset& setupFileBasedInput();
    FileBasedAsset& setupFileBasedTarget();
    FileBasedAsset& setupFileBasedTarget(const UserProductInfo& product);
    /// A target that edits an existing file in place, written as the work of `product`.
    IInFileEditTargetAsset& setupInFileEditTarget(const UserProductInfo& product);

    /// The same for samples that the host exchanges with the job. A description is a media-asset-description
    /// document of `size` bytes of UTF-8; a target's may hold one picture track at most, else `InvalidStructure` is
    /// thrown and the job stays as it was. An output with a listener takes the tracks that the job gives it.
    ISampleBasedPushInputAsset& setupSampleBasedPushInput(const unsigned char* description, std::size_t size);
    /// From the `IAAFFile` of a master clip, as the AAF describes it.
    ISampleBasedPushInputAsset& setupSampleBasedPushInput(IUnknown* aafFile);
    ISampleBasedPushOutputAsset& setupSampleBasedPushTarget(const unsigned char* description, std::size_t size);
    ISampleBasedPushOutputAsset& setupSampleBasedPushTarget(const IMediaAssetDescriptionListener_ptr& listener);
    ISampleBasedPullOutputAsset& setupSampleBasedPullTarget(const unsigned char* description, std::size_t size);
    ISampleBasedPullOutputAsset& setupSampleBasedPullTarget(const IMediaAssetDescriptionListener_ptr& listener);

    /// Empty for the whole input.
    InputMediaCut_ptr cutInfo() const;
    void setCutInfo(const InputMediaCut_ptr& cut);

    MediaParameters& mediaParameters();
    const MediaParameters& mediaParameters() const;

    std::size_t notificationChannelCount() const;
    /// Throws `IndexOutOfBounds`.
    Notifications::INotificationChannel* notificationChannel(std::size_t index) const;
    /// Throws `InvalidValue` for an empty pointer.
    void registerNotificationChannel(const Notifications::INotificationChannel_ptr& channel);
    void clearNotificationChannels();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
