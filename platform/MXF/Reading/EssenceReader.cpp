/*
 * Turns a position on the material timeline into places in the stored containers and hands out
 * their elements in order of time. Construction resolves the tracks; cursors are created on the
 * first seek, and tracks that lie in the content packages of one container share one. A seek first
 * plans for the streams and changes them only when the plans hold. Reading then keeps one element
 * pending per stream and takes the earliest. Streams point into the track list and the container
 * map, so neither may change once streams exist.
 */
#include "platform/MXF/Reading/EssenceReader.h"

#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Reading/PictureHeaderIndex.h"
#include "platform/MXF/Types/Enforce.h"

#include <algorithm>
#include <utility>

namespace MXF::SDK::MXFIO {

using Templates::Rational32;
using Templates::Rational64;
using Element = ElementCursor::Element;
namespace Structural = Metadata::Structural;

struct EssenceReader::Track {
    std::uint32_t materialTrackID;
    // Points into `m_containers`; a map does not move its nodes when others are added, so the
    // pointer stays valid.
    ContentStorageReader* container;
    const ContainerTrack* stored;
    Rational64 start; ///< Where position 0 lies in the container.
};

/// The tracks that one cursor serves. All numbers are in the cursor's units.
struct EssenceReader::Stream {
    struct Member {
        const Track* track;
        std::int64_t target = 0;    ///< The position sought.
        std::int64_t firstUnit = 0; ///< What comes before is not needed.
        // Unit of the last key frame met, from which temporal references are counted.
        std::int64_t gopStart = 0;
    };

    /// Where a seek has to go, before anything is changed.
    struct Plan {
        std::vector<Member> members;
        std::int64_t firstUnit = INT64_MAX;
        bool hasEssence = false;
    };

    // Any member will do, since tracks are joined in one stream only if they have the same
    // container.
    ContentStorageReader& container() const { return *members.front().track->container; }

    /// Whether the index describes the pictures of this member.
    bool isIndexedPicture(const Member& member) const
    {
        // A free-running cursor may count samples, for example, which are no edit units of the
        // index.
        return member.track->stored->isPicture && cursor->kind() != ElementCursor::Kind::FreeRunning;
    }

    /// Of the member that is stored latest: when that has reached a position, all have.
    Rational64 timeSinceSeek(std::int64_t unit) const
    {
        // With targets 100 and 102 at 25 units a second, unit 101 gives -1/25 s: one member has
        // reached the position, the other has not.
        std::int64_t target = members.front().target;
        for (const Member& member : members)
            target = std::max(target, member.target);
        return secondsOf(unit - target, cursor->unitRate());
    }

    Plan plan(const Rational64& position) const;
    std::int64_t decodingStart(const Member& member) const;
    void adopt(Plan plan, const Rational64& position);
    void fetch();
    void trimToPosition(Element& element, const Member& member) const;
    ElementEditUnit take(const std::optional<Rational64>& endOfReading);
    bool isRollOut(std::int64_t unit, const std::optional<Rational64>& endOfReading) const;
    void requireKeyPicture(const Element& element) const;
    void describePicture(Member& member, std::int64_t unit, ElementEditUnit& result) const;

    std::unique_ptr<ElementCursor> cursor;
    std::vector<Member> members;
    Rational64 soughtPosition = {};
    bool hasEssence = false; ///< From the position sought on.
    // Read ahead by `fetch`, so that streams can be compared before one of them gives its element.
    std::optional<Element> pending = {};
    // Points into `members`; meaningful only while `pending` is set.
    Member* pendingMember = nullptr;
    bool isPendingLeading = false;
    // Unit of the last element of a member, by which the first element of the next unit is
    // recognised.
    std::optional<std::int64_t> lastUnit = {};
};

EssenceReader::Stream::Plan EssenceReader::Stream::plan(const Rational64& position) const
{
    // Works on a copy of the members, so a plan that is given up leaves the stream as it was.
    Plan plan{members};
    std::int64_t preCharge = 0;
    for (Member& member : plan.members) {
        member.target = unitsWithin(member.track->start + position, cursor->unitRate());
        member.firstUnit = decodingStart(member);
        // The longest way back that a member needs. It must be known before the second loop can
        // apply it to the others.
        preCharge = std::max(preCharge, member.target - member.firstUnit);
    }
    for (Member& member : plan.members) {
        // Sound and data start as far back as the pictures do: if a picture sought at 10 decodes
        // from 7, sound sought at 10 starts at 7 too. The clamp keeps the pre-charge from reaching
        // before the container's first unit; a target that is itself negative stays so.
        if (!member.track->stored->isPicture && member.target >= 0)
            member.firstUnit = std::max<std::int64_t>(member.target - preCharge, 0);
        member.gopStart = member.firstUnit;
        // The shared cursor goes to the earliest start; `fetch` then drops what precedes each
        // member's own.
        plan.firstUnit = std::min(plan.firstUnit, member.firstUnit);
    }
    return plan;
}

std::int64_t EssenceReader::Stream::decodingStart(const Member& member) const
{
    const bool mayBeLongGOP = member.track->stored->mayBeLongGOP;
    // Without an index to ask, a picture track that may be long GOP starts at unit 0, so target 40
    // gives 0. A negative target is kept.
    if (!isIndexedPicture(member) || member.target <= 0)
        return mayBeLongGOP ? std::min<std::int64_t>(member.target, 0) : member.target;
    ContainerIndex& index = container().pictureIndex(*member.track->stored);
    // Tracks not marked as long GOP are still checked against the index, which may show prediction
    // around the target.
    if (!mayBeLongGOP && !index.around(member.target).hasPrediction())
        return member.target;
    return index.decodingStart(member.target, container().profile().forceRandomAccessFlagCheck().value_or(false));
}

void EssenceReader::Stream::adopt(Plan plan, const Rational64& position)
{
    // Where the plan found no essence the cursor is not moved, and `fetch` gives nothing until
    // another seek.
    hasEssence = plan.hasEssence && cursor->seek(plan.firstUnit);
    members = std::move(plan.members);
    soughtPosition = position;
    // The pending element belongs to the old place, and `pendingMember` pointed into the members
    // just replaced.
    pending.reset();
    lastUnit.reset();
}

void EssenceReader::Stream::fetch()
{
    while (hasEssence && !pending) {
        // May throw at the end of the data; `pending` is then still empty, and a later call tries
        // again.
        std::optional<Element> element = cursor->next();
        if (!element)
            return;
        const auto member = std::find_if(members.begin(), members.end(), [&](const Member& candidate) {
            return candidate.track->stored == element->track;
        });
        // Skipped before `lastUnit` is touched, so an element of a track not read does not count
        // as the first of its unit.
        if (member == members.end())
            continue;
        isPendingLeading = std::exchange(lastUnit, element->unit) != element->unit;
        // Keeps an element that reaches past the first unit needed: one at unit 90 with 20 units
        // ends at 110 and is kept for 100. One of no units counts as one.
        if (element->unit + std::max<std::int64_t>(element->units, 1) > member->firstUnit) {
            trimToPosition(*element, *member);
            pending = element;
            pendingMember = &*member;
        }
    }
}

/// Sound that is not wrapped with pictures has its elements cut elsewhere than at their edit units.
void EssenceReader::Stream::trimToPosition(Element& element, const Member& member) const
{
    const ContainerTrack& track = *element.track;
    const bool hasPicture = members.front().track->stored->isPicture;
    // Beside pictures, sound stays whole so that it matches their edit units. Elements that begin
    // after the target need no cut.
    if (!track.isPCM() || hasPicture || cursor->kind() == ElementCursor::Kind::Clip || element.unit > member.target)
        return;
    // Samples from the element's start to the exact position. At 48000 Hz, an element starting at
    // 0.04 s and a position at 0.05 s give 2400 - 1920 = 480.
    const std::int64_t samples = nearestUnits(member.track->start + soughtPosition, track.samplingRate) -
                                 nearestUnits(secondsOf(element.unit, cursor->unitRate()), track.samplingRate);
    const std::uint64_t length = element.packet.length();
    // Limited to the whole samples that the element holds, so the cut falls between samples and
    // the remaining length cannot go below zero.
    const std::uint64_t bytes =
        std::min<std::uint64_t>(std::max<std::int64_t>(samples, 0), length / track.bytesPerSample) *
        track.bytesPerSample;
    element.packet = partOf(element.packet, container().reader().source(), bytes, length - bytes);
    // What is left begins at the target, so `take` gives it offset 0.
    element.unit = member.target;
}

// Requires a pending element, as `earliestStream` ensures. If the key picture check throws, the
// element stays pending and the next call meets it again.
EssenceReader::ElementEditUnit EssenceReader::Stream::take(const std::optional<Rational64>& endOfReading)
{
    Member& member = *pendingMember;
    const Element& element = *pending;
    const bool isClip = cursor->kind() == ElementCursor::Kind::Clip;
    ElementEditUnit result{
        .trackID = member.track->materialTrackID,
        .editUnit = {element.packet, isClip ? element.units : 1, element.unit},
        .offset = element.unit - member.target,
        .isLeading = isPendingLeading,
        .damageBefore = element.damageBefore,
    };
    if (isIndexedPicture(member)) {
        // Only the picture at which decoding starts is checked; unit 0 is exempt, as no index led
        // there.
        if (element.unit == member.firstUnit && member.firstUnit > 0)
            requireKeyPicture(element);
        describePicture(member, element.unit, result);
    } else if (cursor->kind() == ElementCursor::Kind::ContentPackages)
        result.posTableOffset = container().startOffset(*element.track, element.unit, element.streamOffset);
    // The first member's picture decides for all elements of the stream, so sound in a rolled-out
    // edit unit is marked with it.
    if (isIndexedPicture(members.front()))
        result.isRollOut = isRollOut(element.unit, endOfReading);
    // Has to come last, because `element` refers to what is cleared here.
    pending.reset();
    return result;
}

bool EssenceReader::Stream::isRollOut(std::int64_t unit, const std::optional<Rational64>& endOfReading) const
{
    ContainerIndex& index = container().pictureIndex(*members.front().track->stored);
    if (!endOfReading)
        return index.rollOut(unit) > 0;
    const std::int64_t end = unitsWithin(members.front().track->start + *endOfReading, cursor->unitRate());
    // With the end at 100 and a roll-out of 2 there, units 100 and 101 are roll-out, while 99 and
    // 102 are not.
    return unit >= end && unit - end < index.rollOut(end);
}

// Decoding starts at a picture that the index gives as a key frame. An index that says so of a picture predicted from
// others, or whose byte offsets lead to another edit unit's picture, would make a cut of frames that do not decode as
// the source's.
void EssenceReader::Stream::requireKeyPicture(const Element& element) const
{
    const ContainerTrack& track = *element.track;
    // A header that does not tell the picture's type counts as intra, so only a clear
    // contradiction is refused.
    if (track.headerCoding == ContainerTrack::HeaderCoding::None ||
        isIntraPicture(track.headerCoding, element.packet.value()).value_or(true))
        return;
    throw Exceptions::InvalidFormat(
        "The index gives the picture of edit unit " + std::to_string(element.unit) +
        " as one from which decoding can start, but its own header gives it as predicted from others: the index "
        "contradicts the pictures, and what is read from there would not decode as the file's pictures do.");
}

void EssenceReader::Stream::describePicture(Member& member, std::int64_t unit, ElementEditUnit& result) const
{
    constexpr std::int64_t largestTemporalReference = 1023;
    ContainerIndex& index = container().pictureIndex(*member.track->stored);
    // Has to precede the computation below: a key frame is counted from itself, not from the GOP
    // before.
    if (index.isKeyFrame(unit))
        member.gopStart = unit;
    // Never before the GOP's start, so the difference below is not negative. With the GOP at 12,
    // the target at 13 and a display position of 14, the temporal reference is 2 and the offset 1.
    const std::int64_t displayed = std::max(index.displayPosition(unit), member.gopStart);
    index.requireOrdered(unit);
    // The mask makes the count wrap: 1023 is followed by 0.
    result.temporalReference = static_cast<std::uint16_t>((displayed - member.gopStart) & largestTemporalReference);
    result.offset = displayed - member.target;
}

EssenceReader::EssenceReader(Reader2& reader, const Structural::Preface& preface,
                             const Structural::MaterialPackage& package, ContentStorageProfile_ptr profile)
    : m_reader(reader), m_duration(Structural::packageDurationInSeconds(package))
{
    for (const Structural::TimelineTrack* track : Structural::getAllEssenceTracks(package))
        addTrack(preface, *track);
    // The first track sets the master edit rate and its stream is the one a seek cannot do
    // without, so pictures go first; otherwise the package's order is kept.
    std::stable_partition(m_tracks.begin(), m_tracks.end(), [](const Track& track) { return track.stored->isPicture; });
    if (!m_tracks.empty())
        m_masterEditRate = m_tracks.front().stored->editRate;
    // Reaches only containers that exist, hence after the tracks are added.
    setContentStorageProfile(profile);
}

// Defined here because `Track` and `Stream` are incomplete in the header.
EssenceReader::~EssenceReader() = default;

void EssenceReader::addTrack(const Structural::Preface& preface, const Structural::TimelineTrack& material)
{
    MXF_ENFORCE(Structural::componentsOf(material).size() <= 1, Exceptions::NotSupported,
                "A material track of several components cannot be read.");
    const Structural::SourceClip* clip = Structural::firstSourceClip(material);
    const Structural::ContentStorage* storage = preface.contentStorage();
    // A track that cannot be traced to stored essence is left out without an error.
    if (!clip || !clip->sourcePackageUID() || !storage)
        return;
    const Structural::EssenceContainerData* data = storage->essenceContainerData(*clip->sourcePackageUID());
    if (!data || !data->linkedPackage() || data->bodySID().value_or(0) == 0)
        return;

    // Builds a reader only for a new BodySID; further tracks of the same container get the
    // existing one.
    ContentStorageReader& container = m_containers.try_emplace(*data->bodySID(), m_reader, *data).first->second;
    const ContainerTrack* stored = container.track(clip->sourceTrack().value_or(0));
    const auto playsIt = [&](const Track& track) { return track.stored == stored; };
    if (!stored || std::any_of(m_tracks.begin(), m_tracks.end(), playsIt))
        return;
    const Rational32 clipRate = isUsableRate(material.editRate().value_or(0)) ? *material.editRate() : stored->editRate;
    // Both parts are in seconds: an origin of 0 and a clip starting at 50 with 25 units a second
    // give 2 s.
    const Rational64 start = stored->origin + secondsOf(clip->startPosition().value_or(0), clipRate);
    m_tracks.push_back({material.trackID().value_or(0), &container, stored, start});
}

void EssenceReader::createStreams()
{
    // Replaces `m_streams` only when complete. If the data ends too early for a cursor, the member
    // stays as it was and a later seek tries again.
    std::vector<Stream> streams;
    for (const Track& track : m_tracks) {
        const bool isInPackages =
            ElementCursor::kindFor(*track.container, *track.stored) == ElementCursor::Kind::ContentPackages;
        const auto shared = std::find_if(streams.begin(), streams.end(), [&](const Stream& stream) {
            return isInPackages && stream.cursor->kind() == ElementCursor::Kind::ContentPackages &&
                   &stream.container() == track.container;
        });
        // Members follow the order of `m_tracks`, so a picture track comes before the sound that
        // shares its stream.
        if (shared != streams.end())
            shared->members.push_back({&track});
        else
            streams.push_back(
                {ElementCursor::create(*track.container, *track.stored, track.start, m_masterEditRate), {{&track}}});
    }
    m_streams = std::move(streams);
}

void EssenceReader::setContentStorageProfile(const ContentStorageProfile_ptr& profile)
{
    for (auto& [bodySID, container] : m_containers)
        container.setContentStorageProfile(profile);
}

void EssenceReader::registerPosTableFixingDecisionListener(PosTableFixingDecisionListener* listener)
{
    for (auto& [bodySID, container] : m_containers)
        container.registerPosTableFixingDecisionListener(listener);
}

bool EssenceReader::settleSampleSize(std::uint32_t trackID, std::uint32_t bytes)
{
    for (const Track& track : m_tracks) {
        // The caller knows the material package's track ID, the container its own.
        if (track.materialTrackID == trackID)
            return track.container->settleSampleSize(track.stored->trackID, bytes);
    }
    return false;
}

void EssenceReader::changeMasterEditRate(const Rational32& editRate)
{
    MXF_ENFORCE(isUsableRate(editRate), Exceptions::InvalidValue, "The master edit rate must be positive.");
    if (std::exchange(m_masterEditRate, editRate) == editRate)
        return;
    // The cursors were created for the old rate. `m_position` is kept, so the next read seeks
    // there with new ones.
    m_streams.clear();
    m_isPositioned = false;
}

// On failure the streams keep their former place, and reading can go on from there.
bool EssenceReader::seek(const Rational64& position)
{
    m_seekShortfall.clear();
    try {
        if (m_streams.empty())
            createStreams();
    } catch (const Exceptions::NotEnoughData& shortfall) {
        m_seekShortfall = shortfall.what();
        return false;
    }
    // Before planning, so that plans take account of what the file has gained since.
    refreshSource();

    // Each cursor has to find both the position and the start of its pre-charge before any of them counts as moved.
    std::vector<Stream::Plan> plans;
    for (const Stream& stream : m_streams) {
        Stream::Plan& plan = plans.emplace_back(stream.plan(position));
        plan.hasEssence = stream.cursor->canSeek(plan.members.front().target) && stream.cursor->canSeek(plan.firstUnit);

        // In a finished file, sound or data that is stored apart from the pictures may end before them.
        if (!plan.hasEssence &&
            (&stream == &m_streams.front() || !m_reader.lastPartition()->partitionPack().isFooter())) {
            // The first stream is always required, and in a file without a footer so are the
            // others, whose essence may still be written.
            m_seekShortfall = stream.cursor->shortfall();
            return false;
        }
    }
    for (std::size_t i = 0; i < m_streams.size(); ++i)
        m_streams[i].adopt(std::move(plans[i]), position);
    m_position = m_soughtPosition = position;
    // Without any track there is nothing to read, and the seek counts as failed.
    return m_isPositioned = !m_streams.empty();
}

Rational64 EssenceReader::indexableDuration()
{
    refreshSource();
    std::optional<Rational64> shortest;
    for (const Track& track : m_tracks) {
        // An index reaching 250 units at 25 a second ends at 10 s; a track that starts at 2 s has
        // 8 s of it.
        const Rational64 end = secondsOf(track.container->indexedDuration(), track.container->editRate()) - track.start;
        shortest = std::min(shortest.value_or(end), end);
    }
    return std::max<Rational64>(shortest.value_or(0), 0);
}

bool EssenceReader::findsDecodingStarts()
{
    try {
        return std::all_of(m_tracks.begin(), m_tracks.end(), [](const Track& track) {
            ContentStorageReader& container = *track.container;
            // A picture index other than the container's own is one made from the pictures'
            // headers, hence the comparison of addresses.
            return !track.stored->isPicture || !track.stored->mayBeLongGOP || container.hasIndexingInformation() ||
                   &container.pictureIndex(*track.stored) != &container.index();
        });
    } catch (const Exceptions::NotEnoughData&) {
        // The wrapping of the pictures is not known before their first element.
        return false;
    }
}

bool EssenceReader::holdsEssenceAt(const Rational64& position)
{
    try {
        if (m_streams.empty())
            createStreams();
    } catch (const Exceptions::NotEnoughData&) {
        return false;
    }
    try {
        // Stricter than `seek`: streams other than the first must have their essence even in a
        // finished file.
        return std::all_of(m_streams.begin(), m_streams.end(), [&](const Stream& stream) {
            const Stream::Plan plan = stream.plan(position);
            return stream.cursor->canSeek(plan.members.front().target) && stream.cursor->canSeek(plan.firstUnit);
        });
    } catch (const Exceptions::KeyNotFound&) {
        // Bytes that hold no packet yet, or damage, which reading meets in its turn.
        return false;
    }
}

std::optional<EssenceReader::StatedEnd> EssenceReader::endThatTheFooterStates()
{
    std::optional<StatedEnd> shortest;
    for (const Track& track : m_tracks) {
        const std::optional<ContentStorageReader::StatedEnd> end = track.container->endThatTheFooterStates();
        if (!end)
            continue;
        const Rational64 duration = secondsOf(end->units, track.container->editRate()) - track.start;
        // The track that ends first decides, and its missing bytes go with its duration.
        if (!shortest || duration < shortest->duration)
            shortest = StatedEnd{std::max<Rational64>(duration, 0), end->missingBytes};
    }
    return shortest;
}

void EssenceReader::refreshSource()
{
    for (auto& [bodySID, container] : m_containers)
        container.refreshSource();
}

EssenceReader::Stream* EssenceReader::earliestStream()
{
    Stream* earliest = nullptr;
    for (Stream& stream : m_streams) {
        // If this throws, elements already pending in other streams are kept, so a retry loses
        // none.
        stream.fetch();
        // At equal times the earlier stream wins, so the first track's stream goes before the
        // others.
        if (stream.pending && (!earliest || stream.timeSinceSeek(stream.pending->unit) <
                                                earliest->timeSinceSeek(earliest->pending->unit)))
            earliest = &stream;
    }
    return earliest;
}

EssenceReader::ElementEditUnit EssenceReader::nextElementEditUnit()
{
    // The first read, or one after a change of rate, seeks by itself.
    if (!m_isPositioned && !seek(m_position)) {
        m_reader.requireFooter();
        return {};
    }
    Stream* stream = earliestStream();
    if (!stream)
        return {};

    const Rational64 position = m_soughtPosition + stream->timeSinceSeek(stream->pending->unit);
    const bool isGrowing = stream->container().profile().streaming().value_or(false);
    // The element stays pending here, so reading can go on with it if roll-out is switched on
    // later. A duration of 0 sets no limit.
    if (!m_readsRollOut && !isGrowing && m_duration > 0 && position >= m_duration)
        return {};

    ElementEditUnit result = stream->take(m_endOfReading);
    // Streams count their units separately; only the first one's elements may open an edit unit.
    result.isLeading &= stream == &m_streams.front();
    // Pre-charge lies before the position sought and must not move it back: after a seek to 4 s,
    // an element at 3.88 s leaves it at 4.
    m_position = std::max(m_position, position);
    return result;
}

} // namespace MXF::SDK::MXFIO
