/*
 * Holds the description of a master clip and writes it into a container on demand. Tracks,
 * attributes and the state of a growing clip are only collected until PutIntoFile hands them to a
 * ClipBuilder, which makes the packages. Each mob is first looked up by its ID in the metadata, so
 * clips can share mobs and writing a clip again adds none that are there. Afterwards the container
 * adopts the new packages.
 */
#include "platform/AAF/Authoring/Filelist.h"

#include "platform/AAF/Authoring/ClipBuilder.h"
#include "platform/AAF/Authoring/MobBuilding.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Types/Translated.h"
#include "platform/MXF/Types/Factories.h"

namespace Moravel14::Zuvo::Generic {

Filelist::Filelist(const TimeCode& startingTC, std::wstring name, const Rational32& projectEditRate,
                   PhysicalMobDescription physicalMob)
    : m_startingTC(startingTC), m_name(std::move(name)), m_projectEditRate(projectEditRate),
      m_physicalMob(std::move(physicalMob)), m_creationTime(MXF::SDK::Types::Factories::TimeStamp::getCurrentDate())
{
}

// Entries are appended without a search, so setting a name twice keeps both, in the order of the
// calls.
void Filelist::SetSubATTR(std::wstring_view group, std::wstring_view name, MobAttribute::Value value)
{
    m_attributes.push_back({std::wstring(group), std::wstring(name), std::move(value)});
}

// The maximum is stored first because updateEWCState carries it over from the existing state and
// replaces the rest.
void Filelist::setEWC(std::int64_t maximumDuration, std::int64_t currentDuration, bool serializesKnownDuration)
{
    m_ewcState = EWCState{.maximumDuration = std::max(maximumDuration, unknownLength)};
    updateEWCState(serializesKnownDuration, currentDuration, false);
}

// May be called without setEWC before it: the clip then counts as growing, with an unknown
// maximum. A duration of 0 is a known one.
void Filelist::updateEWCState(bool serializesKnownDuration, std::int64_t knownDuration, bool isFinished)
{
    // The shortest of no tracks at all is as long as can be.
    const bool isKnown = knownDuration >= 0 && knownDuration != INT64_MAX;
    m_ewcState = EWCState{m_ewcState.value_or(EWCState()).maximumDuration, isKnown ? knownDuration : unknownLength,
                          serializesKnownDuration, isFinished};
}

void Filelist::PutIntoFile(ContainerIF& container) const
{
    translated<Exceptions::OperationNotAllowed>([&] {
        // Looks at the metadata anew on each call. When two tracks share an owner mob, the first
        // has its file mob added and the second finds it there.
        const auto lacks = [&](const MobID& id) { return !MobBuilding::holdsMob(container.metadata(), id); };
        ClipBuilder builder(*this, container.metadata());
        if (lacks(m_id))
            builder.addMasterMob();
        for (const MediaTrack& track : m_tracks) {
            // A track of fillers alone stands for no media file, so it gets no file mob.
            if (track.hasSourceClip() && lacks(track.ownerMobID()))
                builder.addFileMob(track);
        }
        if (lacks(m_physicalMob.mobID))
            builder.addPhysicalMob();
    });
    container.adoptNewMobs();
}

} // namespace Moravel14::Zuvo::Generic
