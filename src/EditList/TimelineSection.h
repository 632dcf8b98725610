#pragma once

#include "EditList/EditSourceID.h"
#include "EditList/Forward.h"
#include "EditList/IEditSource.h"
#include "platform/MXF/Types/Rational.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::EditList {

/// What groups clips into one section source: a hash of the clip's source start time and source identity. Clips of
/// equal keys are read by one inner chain.
class TimelineSectionSourceKey {
public:
    /// Throws `InvalidValue` for a null clip.
    explicit TimelineSectionSourceKey(const EditClip_const_ptr& clip);

    std::uint64_t value() const { return m_hash; }
    bool operator<(const TimelineSectionSourceKey& other) const { return m_hash < other.m_hash; }
    bool operator==(const TimelineSectionSourceKey& other) const { return m_hash == other.m_hash; }

private:
    std::uint64_t m_hash = 0;
};

/// The clips of one section, across tracks, that read the same source from the same start: which clip plays on which
/// composition track, where in the source they start and how long the longest of them lasts. Clips without a source
/// form a fill source. It refers to its edit list, which its holder keeps alive.
class TimelineSectionSource {
public:
    explicit TimelineSectionSource(const EditListInfo& composition) : m_composition(composition) {}

    /// The first clip added sets the start; the longest sets the duration.
    void addEditClip(std::uint64_t trackIndex, std::uint64_t clipIndex);

    /// Null where the source has no clip on that track.
    EditClip_const_ptr editClip(std::uint64_t trackIndex) const;
    /// Throws `InvalidFormat` where the source has no clip on that track.
    std::uint64_t editClipIndex(std::uint64_t trackIndex) const;
    const std::map<std::uint64_t, std::uint64_t>& clipIndexes() const { return m_clips; }

    /// The source of the clip on the lowest track; null for fill. Throws `InvalidState` before a clip was added.
    IEditSource_ptr source() const;
    bool isFill() const { return !source(); }
    /// Throws `InvalidState` for fill.
    const EditSourceID& sourceID() const;

    const MXF::SDK::Templates::Rational<long long>& sourceStartPosition() const { return m_sourceStartPosition; }
    const MXF::SDK::Templates::Rational<long long>& sourceDuration() const { return m_sourceDuration; }

    /// Identity, start, duration and tracks, with `separator` between the parts.
    std::wstring description(const std::wstring& separator) const;

private:
    const EditListInfo& m_composition;
    MXF::SDK::Templates::Rational<long long> m_sourceStartPosition{0, 1};
    std::map<std::uint64_t, std::uint64_t> m_clips; ///< Composition track index to clip index.
    MXF::SDK::Templates::Rational<long long> m_sourceDuration{0, 1};
};

using TimelineSectionSource_ptr = std::shared_ptr<TimelineSectionSource>;

/// A stretch of the timeline in which every track plays one clip or nothing, with the sources that begin, go on
/// and end at its start.
class TimelineSection {
public:
    TimelineSection(const MXF::SDK::Templates::Rational<long long>& startPosition,
                    const MXF::SDK::Templates::Rational<long long>& duration)
        : m_startPosition(startPosition), m_duration(duration)
    {
    }

    /// Sources whose clips begin at the section's start.
    std::vector<TimelineSectionSource_ptr>& newSources() { return m_newSources; }
    /// Sources whose clips began before and play on.
    std::vector<TimelineSectionSource_ptr>& continuingSources() { return m_continuingSources; }
    /// Sources whose clips ended exactly at the section's start.
    std::vector<TimelineSectionSource_ptr>& leavingSources() { return m_leavingSources; }

    const MXF::SDK::Templates::Rational<long long>& startPosition() const { return m_startPosition; }
    /// 0/1 for the last section.
    const MXF::SDK::Templates::Rational<long long>& duration() const { return m_duration; }

private:
    std::vector<TimelineSectionSource_ptr> m_newSources;
    std::vector<TimelineSectionSource_ptr> m_continuingSources;
    std::vector<TimelineSectionSource_ptr> m_leavingSources;
    MXF::SDK::Templates::Rational<long long> m_startPosition;
    MXF::SDK::Templates::Rational<long long> m_duration;
};

using TimelineSection_ptr = std::shared_ptr<TimelineSection>;

} // namespace Vantrel::EditList
