/*
 * Holds what makes up one job: its input, its target, an optional cut, the media parameters and
 * the notification channels, all kept in an `Impl` behind a pointer. The set-up methods build an
 * asset, put it in the input or target slot in place of what was there, and return a reference for
 * the caller to fill in. Copies of a job have their own `Impl`, but its pointers lead to the same
 * assets, cut and channels. Nothing here checks that a job is complete.
 */
#include <Vantrel/JobDefinition.h>

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "MediaAssets/InFileEditTargetAsset.h"
#include "Sample/SampleBasedPullOutputAsset.h"
#include "Sample/SampleBasedPushInputAsset.h"
#include "Sample/SampleBasedPushOutputAsset.h"

#include <vector>

namespace Vantrel {

using Notifications::INotificationChannel;
using Notifications::INotificationChannel_ptr;

namespace {

// Values are compared only if both pointers are set. Otherwise the pointers themselves are, which
// is true only when both are null: an absent cut differs from any present one.
template <class T>
bool bothAbsentOrEqual(const Core::SharedPtr<T>& left, const Core::SharedPtr<T>& right)
{
    return left && right ? *left == *right : left == right;
}

// The slot shares ownership, so the reference stays valid after the local pointer is gone, until
// the slot is replaced and no one else holds the asset.
FileBasedAsset& installFileBasedAsset(IMediaAsset_ptr& slot)
{
    const auto asset = Core::makeShared<FileBasedAsset>();
    slot = asset;
    return *asset;
}

// `Asset` is the class that is built and `Interface` what the caller gets to see; neither can be
// deduced from the arguments, so each caller names both.
template <class Asset, class Interface>
Interface& installSampleBasedTarget(IMediaAsset_ptr& slot, const unsigned char* description, std::size_t size)
{
    const auto asset = Core::makeShared<Asset>(description, size);
    // Checked before the slot is touched, so a refused description leaves the job with its former
    // target. No picture track or one passes, two throw.
    if (AssetInfoHandler::pictureTracksCount(*asset->assetInfo()) > 1)
        KIV_THROW(InvalidStructure, L"Vantrel doesn't support more than one picture track. The media-asset description "
                                    L"gives the target "
                                        << AssetInfoHandler::pictureTracksCount(*asset->assetInfo())
                                        << L" picture tracks: describe one.");
    slot = asset;
    return *asset;
}

// The asset gets a listener here instead of a description, so no picture tracks are counted at
// this point.
template <class Asset, class Interface>
Interface& installSampleBasedTarget(IMediaAsset_ptr& slot, const IMediaAssetDescriptionListener_ptr& listener)
{
    const auto asset = Core::makeShared<Asset>(listener);
    slot = asset;
    return *asset;
}

} // namespace

// Copied member by member. A new member is thereby copied with the job, but `operator==` has to be
// extended by hand.
struct JobDefinition::Impl {
    IMediaAsset_ptr m_inputAsset;
    IMediaAsset_ptr m_targetAsset;
    InputMediaCut_ptr m_cut;
    MediaParameters m_mediaParameters;
    std::vector<INotificationChannel_ptr> m_notificationChannels;
};

JobDefinition::JobDefinition() : m_impl(std::make_unique<Impl>()) {}

// A change made to an asset through one job shows in its copy, while media parameters and the list
// of channels are separate from then on.
JobDefinition::JobDefinition(const JobDefinition& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

JobDefinition& JobDefinition::operator=(const JobDefinition& other)
{
    if (this != &other)
        m_impl = std::make_unique<Impl>(*other.m_impl);
    return *this;
}

JobDefinition::~JobDefinition() = default;

bool JobDefinition::operator==(const JobDefinition& other) const
{
    const Impl& left = *m_impl;
    const Impl& right = *other.m_impl;
    // Spares a job compared with itself the comparison of its assets.
    if (&left == &right)
        return true;
    // Assets and cuts are compared by value. Channels are compared as the pointers held in the
    // list, in order, so the same two registered the other way round make the jobs unequal.
    return bothAbsentOrEqual(left.m_inputAsset, right.m_inputAsset) &&
           bothAbsentOrEqual(left.m_targetAsset, right.m_targetAsset) && bothAbsentOrEqual(left.m_cut, right.m_cut) &&
           left.m_mediaParameters == right.m_mediaParameters &&
           left.m_notificationChannels == right.m_notificationChannels;
}

// The pointer is borrowed from the job, and is null until an input has been set.
IMediaAsset* JobDefinition::inputAsset() const
{
    return m_impl->m_inputAsset.get();
}

IMediaAsset* JobDefinition::targetAsset() const
{
    return m_impl->m_targetAsset.get();
}

void JobDefinition::setInputMediaAsset(const IMediaAsset_ptr& asset)
{
    m_impl->m_inputAsset = asset;
}

// An empty pointer is accepted and leaves the job without a target.
void JobDefinition::setTargetMediaAsset(const IMediaAsset_ptr& asset)
{
    m_impl->m_targetAsset = asset;
}

FileBasedAsset& JobDefinition::setupFileBasedInput()
{
    return installFileBasedAsset(m_impl->m_inputAsset);
}

FileBasedAsset& JobDefinition::setupFileBasedTarget()
{
    return installFileBasedAsset(m_impl->m_targetAsset);
}

FileBasedAsset& JobDefinition::setupFileBasedTarget(const UserProductInfo& product)
{
    // The product is copied first, as it may belong to the target that is being replaced.
    const auto target = Core::makeShared<FileBasedAsset>();
    target->setUserProductInfo(product);
    // From here on `product` may refer to a destroyed object, if the former target owned it, and
    // must not be read again.
    setTargetMediaAsset(target);
    return *target;
}

ISampleBasedPushInputAsset& JobDefinition::setupSampleBasedPushInput(const unsigned char* description, std::size_t size)
{
    const auto asset = Core::makeShared<Sample::SampleBasedPushInputAsset>(description, size);
    m_impl->m_inputAsset = asset;
    return *asset;
}

ISampleBasedPushInputAsset& JobDefinition::setupSampleBasedPushInput(IUnknown* aafFile)
{
    const auto asset = Core::makeShared<Sample::SampleBasedPushInputAsset>(aafFile);
    m_impl->m_inputAsset = asset;
    return *asset;
}

ISampleBasedPushOutputAsset& JobDefinition::setupSampleBasedPushTarget(const unsigned char* description,
                                                                       std::size_t size)
{
    return installSampleBasedTarget<Sample::SampleBasedPushOutputAsset, ISampleBasedPushOutputAsset>(
        m_impl->m_targetAsset, description, size);
}

ISampleBasedPushOutputAsset&
JobDefinition::setupSampleBasedPushTarget(const IMediaAssetDescriptionListener_ptr& listener)
{
    return installSampleBasedTarget<Sample::SampleBasedPushOutputAsset, ISampleBasedPushOutputAsset>(
        m_impl->m_targetAsset, listener);
}

ISampleBasedPullOutputAsset& JobDefinition::setupSampleBasedPullTarget(const unsigned char* description,
                                                                       std::size_t size)
{
    return installSampleBasedTarget<Sample::SampleBasedPullOutputAsset, ISampleBasedPullOutputAsset>(
        m_impl->m_targetAsset, description, size);
}

ISampleBasedPullOutputAsset&
JobDefinition::setupSampleBasedPullTarget(const IMediaAssetDescriptionListener_ptr& listener)
{
    return installSampleBasedTarget<Sample::SampleBasedPullOutputAsset, ISampleBasedPullOutputAsset>(
        m_impl->m_targetAsset, listener);
}

IInFileEditTargetAsset& JobDefinition::setupInFileEditTarget(const UserProductInfo& product)
{
    // The product is handed to the new asset before the old target is let go, so it may come from
    // that target.
    const auto target = Core::makeShared<InFileEditTargetAsset>(product);
    setTargetMediaAsset(target);
    return *target;
}

InputMediaCut_ptr JobDefinition::cutInfo() const
{
    return m_impl->m_cut;
}

void JobDefinition::setCutInfo(const InputMediaCut_ptr& cut)
{
    m_impl->m_cut = cut;
}

// Gives access to the job's own parameters, so changes take effect at once, without a setter.
MediaParameters& JobDefinition::mediaParameters()
{
    return m_impl->m_mediaParameters;
}

const MediaParameters& JobDefinition::mediaParameters() const
{
    return m_impl->m_mediaParameters;
}

std::size_t JobDefinition::notificationChannelCount() const
{
    return m_impl->m_notificationChannels.size();
}

INotificationChannel* JobDefinition::notificationChannel(std::size_t index) const
{
    // With two channels, 0 and 1 are valid and 2 throws; with none, every index does.
    if (index >= notificationChannelCount())
        KIV_THROW(IndexOutOfBounds, L"Invalid notification channel index passed. The job has "
                                        << notificationChannelCount() << L" notification channels, counted from 0.");
    return m_impl->m_notificationChannels[index].get();
}

void JobDefinition::registerNotificationChannel(const INotificationChannel_ptr& channel)
{
    // Refused here so that `notificationChannel` need not return null for a valid index. The same
    // channel given twice is not refused and takes two places.
    if (channel == nullptr)
        KIV_THROW(InvalidValue, L"NULL notification channel passed. Give registerNotificationChannel a channel, not "
                                L"an empty pointer.");
    m_impl->m_notificationChannels.push_back(channel);
}

// Empties the list of this job only; copies made earlier keep their channels.
void JobDefinition::clearNotificationChannels()
{
    m_impl->m_notificationChannels.clear();
}

} // namespace Vantrel
