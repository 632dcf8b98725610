/*
 * Computes the key by which clips are grouped, and keeps for one group which clip plays on which
 * track. The key hashes the clip's start time and then its source's checksum. A section source
 * stores indexes rather than clips and looks each clip up in the edit list again, so those indexes
 * must stay valid while it is in use. `addEditClip` does not compare keys, so its caller must pass
 * clips that belong together, and must do so before asking for the source or the description.
 */
#include "EditList/TimelineSection.h"

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "Kiv/Assert.h"
#include "Kiv/Text.h"

#include <boost/crc.hpp>

#include <array>

namespace Vantrel::EditList {

namespace {

/// The combination of boost's `hash_combine`, with the checksum sign-extended as a 32-bit signed value.
std::uint64_t combine(std::uint64_t hash, std::uint32_t checksum)
{
    // The sign extension changes the key for checksums with the top bit set: 0x80000000 becomes
    // 0xFFFFFFFF80000000, while 0x7FFFFFFF stays as it is.
    const auto value = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(checksum)));
    return hash ^ (value + 0x9E3779B9u + (hash << 6) + (hash >> 2));
}

std::uint32_t crcOfTime(const MXF::SDK::Templates::Rational<long long>& time)
{
    std::array<unsigned char, 16> bytes{};
    const std::uint64_t terms[] = {static_cast<std::uint64_t>(time.numerator()),
                                   static_cast<std::uint64_t>(time.denominator())};
    for (std::size_t term = 0; term < 2; ++term) {
        // Shifting writes the lowest byte first whatever the host's byte order. For 1/25, byte 0
        // is 1, byte 8 is 25 and the rest are 0.
        for (std::size_t byte = 0; byte < 8; ++byte)
            bytes[term * 8 + byte] = static_cast<unsigned char>(terms[term] >> (8 * byte));
    }
    boost::crc_32_type checksum;
    checksum.process_bytes(bytes.data(), bytes.size());
    return checksum.checksum();
}

} // namespace

TimelineSectionSourceKey::TimelineSectionSourceKey(const EditClip_const_ptr& clip)
{
    KIV_ENFORCE(clip != nullptr, InvalidValue, L"Invalid editClip.");
    // The order of the two steps is part of the key, because `combine` is not symmetric.
    m_hash = combine(m_hash, crcOfTime(clip->sourceStartTime()));
    // Clips without a source take the null ID's checksum, so fill clips with equal starts get
    // equal keys.
    m_hash = combine(m_hash, clip->source() ? clip->source()->id().crc() : EditSourceID::nullID().crc());
}

void TimelineSectionSource::addEditClip(std::uint64_t trackIndex, std::uint64_t clipIndex)
{
    const EditClip_const_ptr clip = m_composition.track(trackIndex)->clip(clipIndex);
    // This test must come before the insertion below, since an empty map is what marks the first
    // clip.
    if (m_clips.empty())
        m_sourceStartPosition = clip->sourceStartTime();
    // Lengths 5, 3 and 8 leave the duration at 5, 5 and 8.
    if (clip->length() >= m_sourceDuration)
        m_sourceDuration = clip->length();
    // Adding a track again replaces its clip index, but the start and duration gathered so far
    // stay.
    m_clips[trackIndex] = clipIndex;
}

EditClip_const_ptr TimelineSectionSource::editClip(std::uint64_t trackIndex) const
{
    const auto found = m_clips.find(trackIndex);
    return found == m_clips.end() ? nullptr : m_composition.track(trackIndex)->clip(found->second);
}

std::uint64_t TimelineSectionSource::editClipIndex(std::uint64_t trackIndex) const
{
    const auto found = m_clips.find(trackIndex);
    if (found == m_clips.end())
        KIV_THROW(InvalidFormat,
                  L"No edit clip for the given track index exists in the current TimelineSectionSource.");
    return found->second;
}

IEditSource_ptr TimelineSectionSource::source() const
{
    if (m_clips.empty())
        KIV_THROW(InvalidState, L"No EditClips were yet added to this TimelineSectionSource.");
    const auto& [trackIndex, clipIndex] = *m_clips.begin();
    return m_composition.track(trackIndex)->clip(clipIndex)->source();
}

const EditSourceID& TimelineSectionSource::sourceID() const
{
    const IEditSource_ptr held = source();
    if (!held)
        KIV_THROW(InvalidState, L"Trying to access the sourceID for a TimelineSectionSource that represents fill.");
    // The source lives in the clip, which the edit list keeps.
    return held->id();
}

std::wstring TimelineSectionSource::description(const std::wstring& separator) const
{
    const IEditSource_ptr held = source();
    std::wstring text =
        KIV_TEXT(L"Source ID: " << (held ? held->id().to_string() : std::wstring(L"Filler")) << separator
                                << L"Source StartTime: " << m_sourceStartPosition << separator << L"Source Duration: "
                                << m_sourceDuration << separator << L"Composition Track Indexes: { ");
    // The separator goes before every index but the first: tracks 0 and 2 with ", " give "{ 0, 2
    // }".
    for (auto entry = m_clips.begin(); entry != m_clips.end(); ++entry)
        text += (entry == m_clips.begin() ? L"" : separator) + std::to_wstring(entry->first);
    return text + L" }";
}

} // namespace Vantrel::EditList
