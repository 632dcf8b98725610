/*
 * Reads the timeline tracks of a package into slots whose times later code can add without
 * overflow. For each track, readSlots fills in the identity, rate and origin, lays the tree of
 * components out flat, derives the length from them and, for a timecode track, works out the
 * start. A Faults object goes along through these steps and writes the first problem into the
 * slot's fault, which Slot::checked throws later on. Only a component met twice stops the reading
 * at once.
 */
#include "platform/AAF/Mobs/Slot.h"

#include "platform/AAF/Types/Exceptions.h"
#include "platform/AAF/Types/ObjectModel.h"

#include <map>
#include <optional>
#include <unordered_set>

namespace Moravel14::Zuvo::Generic {
namespace {

using Kind = Slot::Component::Kind;
using Structural::StructuralComponent;
// Stored times are arbitrary 64-bit values. Sums are made in 128 bits, so that they can be
// compared with the limit before they are narrowed.
__extension__ using Wide = __int128;

bool inRange(Wide time)
{
    return time >= -slotTimeLimit && time <= slotTimeLimit;
}

std::wstring text(Wide value)
{
    std::wstring digits;
    // The test for empty digits lets 0 print as "0". Each remainder is negated, not the whole
    // value, which would overflow for the lowest one: -305 gives -5, 0 and -3, hence "305" and
    // then the sign.
    for (Wide rest = value; digits.empty() || rest != 0; rest /= 10)
        digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + (rest < 0 ? -(rest % 10) : rest % 10)));
    return value < 0 ? L"-" + digits : digits;
}

/// Keeps the first fault of a slot, in words that say where it lies. Only the times of essence are played, and of
/// the rest only a timecode's start.
class Faults {
public:
    // Whether the slot holds essence is decided here once, so its track must be set before; the
    // messages need its ID as well.
    Faults(const Structural::GenericPackage& package, Slot& slot)
        : m_package(package), m_slot(slot), m_holdsEssence(slot.holdsEssence())
    {
    }

    /// Its origin, a length or a source clip's start. `what` names it, and is asked only for a fault.
    template <class Name>
    void checkTime(Wide time, const Name& what)
    {
        if (!inRange(time))
            note(what() + L" " + text(time) + L", beyond the " + limit() + L" edit units that a time may span.");
    }

    /// A length may be unknown, but not negative.
    template <class Name>
    void checkLength(Wide length, const Name& what)
    {
        // The lowest length accepted is unknownLength. Since the first fault stays, a length that
        // is both negative and out of range is reported as negative.
        if (length < unknownLength)
            note(what() + L" " + text(length) + L", which is negative.");
        checkTime(length, what);
    }

    void checkRate(const Rational32& rate)
    {
        // The numerator is tested first, so 0/0 is reported as a rate of zero.
        if (rate.numerator() == 0)
            note(slotName(true) + L" has an edit rate of zero.");
        else if (rate.denominator() == 0)
            note(slotName(true) + L" has an edit rate whose denominator is zero.");
        else if (rate.numerator() < 0)
            note(slotName(true) + L" has the negative edit rate " + std::to_wstring(rate.numerator()) + L"/" +
                 std::to_wstring(rate.denominator()) + L".");
    }

    void checkTimecodeStart(Wide start)
    {
        // This writes the fault itself because note() ignores slots without essence, and a
        // timecode slot is one.
        if (!inRange(start) && m_slot.fault.empty())
            m_slot.fault = L"The timecode of " + slotName() + L" starts at frame " + text(start) + L", beyond the " +
                           limit() + L" frames that a time may span.";
    }

    void note(const std::wstring& fault)
    {
        // Later faults are dropped, so the order of the checks decides which message a user sees:
        // rate, origin, components, then the total.
        if (m_holdsEssence && m_slot.fault.empty())
            m_slot.fault = fault;
    }

    std::wstring slotName(bool leading = false) const
    {
        const std::wstring name = m_package.name().value_or(L"");
        return (leading ? L"Slot " : L"slot ") + std::to_wstring(m_slot.id) + L" of the mob " +
               (name.empty() ? L"" : L"'" + name + L"' ") +
               MobID(m_package.packageUID().value_or(NULL_MOB_ID.umid())).to_string();
    }

    std::wstring componentName(std::size_t index) const
    {
        return L"Component " + std::to_wstring(index) + L" of " + slotName();
    }

private:
    static std::wstring limit() { return L"2^48 (" + std::to_wstring(slotTimeLimit) + L")"; }

    const Structural::GenericPackage& m_package;
    Slot& m_slot;
    bool m_holdsEssence;
};

std::int64_t lengthOf(const StructuralComponent& component)
{
    return component.duration().value_or(unknownLength);
}

TrackKind kindOf(const Structural::Track& track)
{
    switch (Structural::trackKind(track)) {
    case Structural::TrackKind::Picture: return TrackKind::Picture;
    case Structural::TrackKind::Sound: return TrackKind::Sound;
    case Structural::TrackKind::Data: return TrackKind::Data;
    case Structural::TrackKind::Timecode: return TrackKind::Timecode;
    default: return TrackKind::Other;
    }
}

/// The component itself, or else the first inside it that is one.
template <class Wanted>
const Wanted* firstWithin(StructuralComponent& component)
{
    for (const MetadataSet* set : MXF::SDK::Metadata::ownedTree(component)) {
        if (const auto* match = dynamic_cast<const Wanted*>(set))
            return match;
    }
    return nullptr;
}

Slot::Component read(StructuralComponent& component, std::size_t index, Faults& faults)
{
    // The length is that of the outer component, also where the source comes from a clip nested
    // inside an effect. Without a clip that names a source, the segment stays a filler of this
    // length.
    MediaSegment segment = MediaSegment::filler(lengthOf(component));
    faults.checkLength(segment.length, [&] { return faults.componentName(index) + L" has the length"; });
    const auto* clip = firstWithin<Structural::SourceClip>(component);
    if (clip && !clip->sourcePackageUID().value_or(NULL_MOB_ID.umid()).isNull()) {
        segment.sourceMobID = *clip->sourcePackageUID();
        segment.sourceMobSlotID = clip->sourceTrack().value_or(0);
        segment.sourceStartTime = clip->startPosition().value_or(0);
        faults.checkTime(segment.sourceStartTime,
                         [&] { return faults.componentName(index) + L" plays its source from edit unit"; });
        segment.monoSourceSlotIDs = clip->monoSourceTrackIDs();
        segment.channelIDs = clip->channelIDs();
    }

    const bool isTransition = isA(component, "Transition");
    segment.isEffectApplied = isTransition || isA(component, "OperationGroup");
    // A source clip counts as plain only if it is the component itself, even when it names no
    // source. One found deeper inside leaves the component an effect or something else.
    const bool isPlain = clip == &component || isA(component, "Filler");
    if (isPlain)
        return {Kind::Plain, std::move(segment)};
    // className does not own its characters, so the name in the definition must outlive the slot.
    return {isTransition ? Kind::Transition : Kind::Other, std::move(segment),
            component.definition() ? component.definition()->aafName : std::string_view()};
}

std::vector<Slot::Component> flattened(StructuralComponent& root, Faults& faults)
{
    std::vector<Slot::Component> components;
    std::unordered_set<const StructuralComponent*> seen;
    for (std::vector<StructuralComponent*> pending{&root}; !pending.empty();) {
        StructuralComponent& component = *pending.back();
        pending.pop_back();
        // Without this a sequence that contains itself would keep the loop running for ever. It is
        // thrown directly, not noted as a fault, so it ends the reading of the whole package.
        if (!seen.insert(&component).second)
            throw Exceptions::InvalidFile(L"A sequence holds itself, or one component twice.");
        if (const auto* sequence = dynamic_cast<const Structural::Sequence*>(&component)) {
            const std::vector<StructuralComponent*> inner = sequence->structuralComponents();
            // The last entry is taken first, so the children go on in reverse to come off in
            // playing order. For A, [B, C], D the stack yields A, then the inner sequence, whose B
            // and C come before D. The lengths stored in inner sequences are not used.
            pending.insert(pending.end(), inner.rbegin(), inner.rend());
        } else {
            components.push_back(read(component, components.size(), faults));
        }
    }
    return components;
}

/// What the components last together, transitions overlapping their neighbours; none if a length is unknown. Each
/// place between them must be a time too, so that walks over the slot cannot overflow.
std::optional<Wide> totalLength(const std::vector<Slot::Component>& components, Faults& faults)
{
    Wide total = 0;
    for (std::size_t index = 0; index < components.size(); ++index) {
        const auto& [kind, segment, className] = components[index];
        if (segment.length < 0)
            return std::nullopt;
        // A transition takes away its length, as both neighbours contain it: 100, a transition of
        // 10 and 100 pass through 100 and 90 to 190. Each of these places is checked, not just the
        // end.
        total += kind == Kind::Transition ? -Wide{segment.length} : Wide{segment.length};
        faults.checkTime(total, [&] { return faults.componentName(index) + L" ends at edit unit"; });
    }
    return total;
}

/// The components are what is played, and a writer may leave a sequence's own length 0 as it adds them: where both
/// are known, the components count. Where a component's length is not known, or the sequence says that its own is
/// not, as of media still being written, the sequence's own length counts.
std::int64_t slotLength(const StructuralComponent& segment, const std::vector<Slot::Component>& components,
                        Faults& faults)
{
    const std::optional<Wide> total = totalLength(components, faults);
    const std::optional<std::int64_t> own = segment.duration();
    // An absent duration also differs from unknownLength, so the components count then too. Only a
    // duration stored as unknown, or a component without a known length, leads to the sequence's
    // own value.
    if (total && own != unknownLength) {
        faults.checkLength(*total, [&] { return L"The components of " + faults.slotName() + L" last together"; });
        // A total that is negative or beyond the limit is never narrowed to 64 bits; the slot's
        // length becomes unknown instead.
        return *total >= 0 && inRange(*total) ? static_cast<std::int64_t>(*total) : unknownLength;
    }
    const std::int64_t length = own.value_or(unknownLength);
    faults.checkLength(length, [&] { return L"The sequence of " + faults.slotName() + L" has the length"; });
    return length;
}

TimeCode timecodeOf(StructuralComponent& segment, const Slot& slot, Faults& faults)
{
    const auto* timecode = firstWithin<Structural::TimecodeComponent>(segment);
    if (!timecode)
        return {};
    // The stored start belongs to position 0 of the track, so the origin is added: start 90000
    // with origin 25 gives 90025.
    const Wide start = Wide{timecode->startTimecode().value_or(0)} + slot.origin;
    faults.checkTimecodeStart(start);
    return {timecode->roundedTimecodeBase().value_or(0), timecode->dropFrame().value_or(false),
            inRange(start) ? static_cast<std::int64_t>(start) : 0,
            slot.editRate > 0 ? std::optional(slot.editRate) : std::nullopt};
}

} // namespace

const Slot& Slot::checked() const
{
    if (!fault.empty())
        throw Exceptions::InvalidFile(fault);
    return *this;
}

std::vector<Slot> readSlots(const Structural::GenericPackage& package)
{
    std::vector<Slot> slots;
    std::map<TrackKind, std::uint32_t> numbers;
    for (const Structural::TimelineTrack* track : package.tracks.ofClass<Structural::TimelineTrack>()) {
        // The reference holds only until the next emplace_back, which may move the slots, so
        // neither it nor the Faults made from it may outlive this pass.
        Slot& slot = slots.emplace_back();
        const TrackKind kind = kindOf(*track);
        const Rational32 rate = track->editRate().value_or(0);
        slot.id = track->trackID().value_or(0);
        // Numbers count from 0 within each kind, in track order, so the first picture track is
        // {Picture, 0}, which MobIF looks for.
        slot.track = {kind, numbers[kind]++};
        slot.physicalTrackNumber = track->trackNumber().value_or(0);
        // A denominator of zero is not kept, so that later arithmetic and comparisons get a plain
        // 0. The check below still receives the stored rate and can name the real cause.
        slot.editRate = rate.denominator() > 0 ? rate : 0;
        slot.origin = track->origin().value_or(0);
        Faults faults(package, slot);
        faults.checkRate(rate);
        faults.checkTime(slot.origin, [&] { return L"The origin of " + faults.slotName() + L" is"; });
        if (StructuralComponent* segment = track->segment()) {
            slot.components = flattened(*segment, faults);
            // Without a segment the slot keeps no components and an unknown length.
            slot.length = slotLength(*segment, slot.components, faults);
            if (kind == TrackKind::Timecode)
                slot.timecode = timecodeOf(*segment, slot, faults);
        }
    }
    return slots;
}

} // namespace Moravel14::Zuvo::Generic
