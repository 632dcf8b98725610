/*
 * Builds the description of a clip from two sources and lets the handler win where they differ.
 * The container is translated into an AAF file, the AAF reader turns that into an `AssetInfo`, and
 * the result is then corrected against the container's own duration and track placement. Tracks
 * are matched by index, so equal track counts are checked before any track is looked at.
 * Reconciling and validating share the same helpers and comparison; the one overwrites with a
 * warning, the other throws.
 */
#include "OzmFI/OzmFIAssetInfoExtractor.h"

#include "AAF/AAFAssetInfoExtractor.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/EssenceTrackInfo.h"
#include "OzmFI/OzmFIAsyncQueuePuller.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "OzmFI/OzmFIRequest.h"
#include "Utilities/UzoCreate.h"
#include "Utilities/UzoUtils.h"

#include <Vantrel/Components/IUzoValue.h>

namespace Vantrel::OzmFI {

using MXF::SDK::Templates::Rational64;
using Utilities::convertUzoRational;
using Utilities::uzoErrorSuffix;
using Utilities::uzoTryCast;
using Utilities::Internal::uzoCreate;

namespace {

// Compares numerator and denominator one by one, not the quotient: 1/2 and 2/4 count as different
// if they arrive here unreduced.
bool same(const Rational64& a, const Rational64& b)
{
    return a.numerator() == b.numerator() && a.denominator() == b.denominator();
}

// Returns the count only when both sides agree, so callers can use every index below it on
// `m_tracks` as well as on the container.
std::uint32_t containerTrackCount(const AssetInfo& assetInfo, Pelk::IContainerBase& container)
{
    std::uint32_t count = 0;
    if (const UzoResult result = container.GetNumberOfTracks(&count); result < 0)
        KIV_THROW(InvalidElement, L"Failed to get track count from the IContainerBase" << uzoErrorSuffix(result));
    if (count != assetInfo.m_tracks.size())
        KIV_THROW(InvalidElement, L"The values of track count from AAF metadata ("
                                      << assetInfo.m_tracks.size() << L") and track count from IContainerBase ("
                                      << count << L") differ");
    return count;
}

/// The start time and origin of the handler's track at the index, neither negative.
std::pair<Rational64, Rational64> trackPlacement(Pelk::IContainerBase& container, std::uint32_t index)
{
    UzoPtr<Pelk::ITrack> track;
    if (const UzoResult result = container.GetTrackAt(index, track.outArg()); result < 0)
        KIV_THROW(InvalidElement, L"Failed to get track at index " << index << uzoErrorSuffix(result));
    const Rational64 start = convertUzoRational(track->StartTime());
    // Zero passes. A negative value is refused here, before it could be stored as a track's filler
    // length or pre-charge; the test reads the sign from the numerator alone.
    if (start.numerator() < 0)
        KIV_THROW(InvalidElement, L"In track at index " << index << L", negative start time: " << start);
    const Rational64 origin = convertUzoRational(track->Origin());
    if (origin.numerator() < 0)
        KIV_THROW(InvalidElement, L"In track at index " << index << L", negative origin: " << origin);
    return {start, origin};
}

// Turns the handler's asynchronous answer into a plain return value: it sends a request tied to a
// new queue, waits on that queue for one item and unpacks the value from it. The queue serves this
// one request, so the first item pulled is taken as its answer.
Rational64 containerDuration(Pelk::IContainerBase& container)
{
    auto queue = uzoCreate<Pelk::IAsyncQueue>(Pelk::UzoCompID_AsyncQueue, Pelk::IID_IAsyncQueue, L"IAsyncQueue");
    const auto request = OzmFIRequest::create(queue, nullptr, 0, Pelk::PriorityClass_Normal);
    OzmFIAsyncQueuePuller puller(queue);
    if (const UzoResult result = container.GetDuration(request.inArg()); result < 0)
        KIV_THROW(InvalidState, L"Cannot request duration" << uzoErrorSuffix(result));

    // There is no time limit: a handler that accepts the request but never answers blocks the
    // caller here.
    OzmFIAsyncQueuePuller::ms_timeout_t timeout = OzmFIAsyncQueuePuller::UNLIMITED;
    const UzoPtr<IUzoUnknown> item = puller.pullEx(timeout);
    const auto response = uzoTryCast<Pelk::IMetadataValueResponse>(item.inArg(), L"IMetadataValueResponse");
    if (!response)
        KIV_THROW(InvalidState, L"Cannot get response for duration request");
    UzoPtr<IUzoUnknown> value;
    if (const UzoResult result = response->GetValue(value.outArg()); result < 0)
        KIV_THROW(InvalidState, L"Call to `response -> GetValue (_result.outArg ())` failed" << uzoErrorSuffix(result));
    const auto uzoValue = uzoTryCast<IUzoValue>(value.inArg(), L"IUzoValue");
    if (!uzoValue)
        KIV_THROW(InvalidState, L"Cannot get value from duration response");
    _uzoRational64 duration{};
    // The value is asked for as a rational of exactly this size. A failure throws, so the zeroed
    // start value is not mistaken for a duration.
    if (const UzoResult result = uzoValue->CopyValue(UzoTypeID_Rational64, sizeof duration, &duration); result < 0)
        KIV_THROW(InvalidState, L"Cannot copy duration value" << uzoErrorSuffix(result));
    return convertUzoRational(duration);
}

} // namespace

// The notifier is a plain pointer that is neither owned nor freed here, so it has to stay valid
// for as long as extractions may use it.
struct OzmFIAssetInfoExtractor::Impl {
    IEventNotifier* m_notifier = nullptr;
    std::int64_t m_context = 0;

    // Uses a new reader for each call, so nothing but the notifier and its context carries over
    // from one clip to the next.
    AssetInfo_ptr readAAF(IUnknown* aafFile, bool extractionFlag) const
    {
        AAF::AAFAssetInfoExtractor extractor;
        extractor.setEventNotifier(m_notifier, m_context);
        return extractor.extract(aafFile, extractionFlag);
    }
};

OzmFIAssetInfoExtractor::OzmFIAssetInfoExtractor() : m_impl(std::make_unique<Impl>()) {}

OzmFIAssetInfoExtractor::~OzmFIAssetInfoExtractor() = default;

void OzmFIAssetInfoExtractor::setEventNotifier(IEventNotifier* notifier, std::int64_t context)
{
    m_impl->m_notifier = notifier;
    m_impl->m_context = context;
}

// Only unwraps the session. A session of another type makes the cast yield null, and this and a
// missing handler are both reported before the other overload is given a dereferenced pointer.
AssetInfo_ptr OzmFIAssetInfoExtractor::extract(const MediaSessionInternal& session, bool extractionFlag)
{
    const auto* ozmfiSession = dynamic_cast<const OzmFIMediaSession*>(&session);
    KIV_ENFORCE(ozmfiSession != nullptr, InvalidElement,
                L"OzmFIAssetInfoExtractor requires Ozm|FI media session instance.");
    const UzoPtr<Pelk::IContainerBase> container = ozmfiSession->getContainer().queryInputContainerHandler();
    KIV_ENFORCE(container != nullptr, InvalidFormat, L"Failed to query Ozm|FI ContainerHandler.");
    return extract(*container, extractionFlag);
}

AssetInfo_ptr OzmFIAssetInfoExtractor::extract(Pelk::IContainerBase& container, bool extractionFlag)
{
    // Declared outside the block so that the AAF file outlives the translator, which is released
    // at the closing brace. The file itself is let go once it has been read, before the handler is
    // queried again.
    UzoPtr<IUnknown> aafFile;
    {
        const auto translator = uzoCreate<Pelk::IMetadataTranslator>(
            Pelk::UzoCompID_MetadataTranslator, Pelk::IID_IMetadataTranslator, L"IMetadataTranslator");
        if (const UzoResult result = translator->Translate(&container, nullptr, aafFile.outArg()); result < 0)
            KIV_THROW(ObjectCreationError,
                      L"Failed to query AAF metadata from MetadataTranslator object for the specified clip"
                          << uzoErrorSuffix(result));
    }
    AssetInfo_ptr assetInfo = m_impl->readAAF(aafFile.inArg(), extractionFlag);
    aafFile.reset();
    reconcileWithContainer(*assetInfo, container);
    return assetInfo;
}

void OzmFIAssetInfoExtractor::reconcileWithContainer(AssetInfo& assetInfo, Pelk::IContainerBase& container)
{
    // Must come first: a count mismatch throws while `assetInfo` is still unchanged. A later
    // failure, such as a negative origin on the third track, leaves the duration and the first two
    // tracks already corrected.
    const std::uint32_t count = containerTrackCount(assetInfo, container);

    const Rational64 duration = containerDuration(container);
    if (!same(duration, assetInfo.m_duration)) {
        VANTREL_LOG_WARN(L"The values of duration calculated on the base of AAF metadata ("
                         << assetInfo.m_duration << L") and duration from IContainerBase (" << duration
                         << L") differ; using the latter");
        assetInfo.m_duration = duration;
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        EssenceTrackInfo& track = *assetInfo.m_tracks[i];
        const auto [start, origin] = trackPlacement(container, i);
        // Start and origin are handled independently. With a stored filler length of 0/1 and a
        // reported start of 2/1, the track gets 2/1 and a warning, while an origin that agrees is
        // left alone.
        if (!same(start, track.m_preFillerLength)) {
            VANTREL_LOG_WARN(L"For track at index " << i << L", m_preFillerLength from AAF metadata ("
                                                    << track.m_preFillerLength << L") and StartTime from Pelk::ITrack ("
                                                    << start << L") differ; using the latter");
            track.m_preFillerLength = start;
        }
        if (!same(origin, track.m_essencePreCharge)) {
            VANTREL_LOG_WARN(L"For track at index " << i << L", m_essencePreCharge from AAF metadata ("
                                                    << track.m_essencePreCharge << L") and Origin from Pelk::ITrack ("
                                                    << origin << L") differ; using the latter");
            track.m_essencePreCharge = origin;
        }
    }
}

// Duration is not compared here, so no request is queued and there is no wait for an asynchronous
// answer. An `AssetInfo` that `reconcileWithContainer` has corrected passes as long as the handler
// keeps reporting the same values.
void OzmFIAssetInfoExtractor::validateCompatibility(const AssetInfo& assetInfo, Pelk::IContainerBase& container)
{
    const std::uint32_t count = containerTrackCount(assetInfo, container);
    for (std::uint32_t i = 0; i < count; ++i) {
        const EssenceTrackInfo& track = *assetInfo.m_tracks[i];
        const auto [start, origin] = trackPlacement(container, i);
        if (!same(start, track.m_preFillerLength))
            KIV_THROW(InvalidElement, L"For track at index "
                                          << i << L", m_preFillerLength from AAF metadata (" << track.m_preFillerLength
                                          << L") and StartTime from Pelk::ITrack (" << start << L") differ");
        if (!same(origin, track.m_essencePreCharge))
            KIV_THROW(InvalidElement, L"For track at index " << i << L", m_essencePreCharge from AAF metadata ("
                                                             << track.m_essencePreCharge
                                                             << L") and Origin from Pelk::ITrack (" << origin
                                                             << L") differ");
    }
}

} // namespace Vantrel::OzmFI
