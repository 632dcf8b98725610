/*
 * Fills a track's model from the descriptor of its media. fillTrackInfo picks a visitor by track
 * type, dispatches the descriptor through it, reads the channel labels of a sound track and lets
 * the visitor finish. The visit overloads at the end supply values common to essence tracks: media
 * file, container and sample rate. Results go directly into the caller's track.
 */
#include "AAF/BaseMoravelAssetInfoExtractorImpl.h"

#include "AAF/MoravelCommonUtils.h"
#include "AAF/TrackInfoVisitors.h"
#include "Kiv/Assert.h"
#include "Model/DataTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"

namespace Vantrel::AAF {

using namespace TrackInfoVisitors;

namespace {

template <class Track>
Track& asTrackOfItsType(EssenceTrackInfo& track)
{
    // The track type is a plain field and can disagree with the object's class, so the cast is
    // checked here, before a visitor is bound to the object.
    auto* typed = dynamic_cast<Track*>(&track);
    KIV_ENFORCE(typed != nullptr, InvalidType, L"The track's object is not of the class that its track type names.");
    return *typed;
}

std::unique_ptr<EssenceTrackInfoVisitor> visitorFor(EssenceTrackInfo& track)
{
    switch (track.m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA:
        return std::make_unique<DataTrackInfoVisitor>(asTrackOfItsType<DataTrackInfo>(track));
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
        return std::make_unique<SoundTrackInfoVisitor>(asTrackOfItsType<SoundTrackInfo>(track));
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
        return std::make_unique<PictureTrackInfoVisitor>(asTrackOfItsType<PictureTrackInfo>(track));
    default: KIV_THROW(InvalidFormat, L"Track type is not supported.");
    }
}

} // namespace

void BaseMoravelAssetInfoExtractorImpl::fillTrackInfo(EssenceTrackInfo& track, TrackMCAData& mcaData,
                                                      const Descriptors::FileDescriptor& descriptor)
{
    const std::unique_ptr<EssenceTrackInfoVisitor> visitor = visitorFor(track);
    visitor->dispatch(descriptor);
    // Runs after dispatch and before finalize, so that finalize comes when both the descriptor and
    // the labels have been read. The static_cast needs no check, because visitorFor has already
    // put the same object through a dynamic_cast.
    if (track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND)
        readMCALabels(descriptor, static_cast<SoundTrackInfo&>(track), mcaData);
    visitor->finalize();
}

std::shared_ptr<MXF::SDK::Types::UUID>
BaseMoravelAssetInfoExtractorImpl::extractDescriptorContainerGUID(const Descriptors::FileDescriptor& descriptor)
{
    const std::optional<MXF::SDK::Types::UUID> guid = descriptor.zuvoMediaContainerGUID();
    return guid ? std::make_shared<MXF::SDK::Types::UUID>(*guid) : nullptr;
}

namespace TrackInfoVisitors {

void EssenceTrackInfoVisitor::visit(const Descriptors::GenericDescriptor& descriptor)
{
    // Only the first locator counts; if it is absent or empty, the media file stays as it was.
    const std::optional<std::wstring> locator = Descriptors::locatorAt(descriptor, 0);
    if (locator && !locator->empty())
        m_track.m_mediaFile = decodeLocator(locator->c_str());
}

void EssenceTrackInfoVisitor::visit(const Descriptors::FileDescriptor& descriptor)
{
    Delegate::visit(descriptor);
    if (std::optional<std::wstring> name = descriptor.zuvoMediaContainer())
        m_track.m_mediaContainer = std::move(name);
    // Assigned even when absent, which clears an earlier value; the name and the rate are
    // overwritten only when present.
    m_track.m_mediaContainerGUID = descriptor.zuvoMediaContainerGUID();
    if (const std::optional<MXF::SDK::Templates::Rational32> rate = descriptor.sampleRate())
        m_track.m_sampleRate = {rate->numerator(), rate->denominator()};
}

} // namespace TrackInfoVisitors
} // namespace Vantrel::AAF
