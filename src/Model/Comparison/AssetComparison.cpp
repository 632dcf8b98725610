/*
 * Compares asset descriptions and their parts field by field, giving a verdict and, through the
 * stream, a report of the differences. Each compare() makes its own FieldComparison on the given
 * stream, feeds it one labelled pair of fields after another and returns equal() at the end. Parts
 * with a compare() of their own go through fields.nested(), which is given a step that calls it,
 * so an asset leads down to its tracks, source and audio labels. A difference in one field does
 * not stop compare() from going on to the next, so one run can report several.
 */
#include "Model/Comparison/ComparisonTools.h"

#include "Model/AssetInfo.h"
#include "Model/Comparison/FieldComparison.h"
#include "Model/Comparison/TimeCodeText.h"
#include "Model/MultiChannelAudioInfo.h"

#include <Vantrel/IPAMInfo.h>

namespace Vantrel::Utilities {

namespace {

using Label = FieldComparison::Label;

/// A comparison step for the types that have a `compare` of their own.
auto nestedComparison(FieldComparison& fields)
{
    return [&fields](const auto& lhs, const auto& rhs) {
        fields.nested([&](std::wostream* out) { return ComparisonTools::compare(lhs, rhs, out); });
    };
}

// Tracks are paired by position, so the same tracks in another order count as different.
template <class Tracks>
void trackList(FieldComparison& fields, const Label& countLabel, const Tracks& lhs, const Tracks& rhs,
               std::wstring_view bypassLine)
{
    // Unequal counts end the comparison here, since the loop indexes both lists up to the size of
    // lhs: with 3 tracks against 2, lhs[2] would have no partner. The bypass line is there to tell
    // the reader of a report why no track details follow.
    if (!fields.sameCount(countLabel, lhs.size(), rhs.size(), bypassLine))
        return;
    for (std::uint64_t i = 0; i < lhs.size(); ++i)
        fields.nested(
            [&](std::wostream* out) { return ComparisonTools::compare(lhs[i].get(), rhs[i].get(), out, &i); });
}

// Entries are paired by their place in the iteration order of the two maps, and it is the mapped
// values that are compared.
template <class Map>
void labelMap(FieldComparison& fields, const Label& map, const Map& lhs, const Map& rhs)
{
    if (!fields.sameCount({map, L".size"}, lhs.size(), rhs.size()))
        return;
    // Only the left iterator is tested against its end; the right one stays in range because the
    // sizes were found equal above.
    for (auto left = lhs.begin(), right = rhs.begin(); left != lhs.end(); ++left, ++right)
        fields.optional({map, L".it"}, left->second, right->second, nestedComparison(fields));
}

// The fields that all kinds of label have in common. The three label comparisons below call it, so
// a field added here counts for each of them.
void labelFields(FieldComparison& fields, const MCALabelInfo& lhs, const MCALabelInfo& rhs)
{
    fields.value(L"MCALabelInfo::m_mcaLabelDictionaryID", lhs.m_mcaLabelDictionaryID, rhs.m_mcaLabelDictionaryID);
    fields.value(L"MCALabelInfo::m_mcaLinkID", lhs.m_mcaLinkID, rhs.m_mcaLinkID);
    fields.value(L"MCALabelInfo::m_mcaTagSymbol", lhs.m_mcaTagSymbol, rhs.m_mcaTagSymbol);
    fields.optional(L"MCALabelInfo::m_mcaTagName", lhs.m_mcaTagName, rhs.m_mcaTagName);
    fields.optional(L"MCALabelInfo::m_mcaChannelID", lhs.m_mcaChannelID, rhs.m_mcaChannelID);
    fields.optional(L"MCALabelInfo::m_rfc5646SpokenLanguage", lhs.m_rfc5646SpokenLanguage, rhs.m_rfc5646SpokenLanguage);
    fields.optional(L"MCALabelInfo::m_mcaTitle", lhs.m_mcaTitle, rhs.m_mcaTitle);
    fields.optional(L"MCALabelInfo::m_mcaTitleVersion", lhs.m_mcaTitleVersion, rhs.m_mcaTitleVersion);
    fields.optional(L"MCALabelInfo::m_mcaTitleSubVersion", lhs.m_mcaTitleSubVersion, rhs.m_mcaTitleSubVersion);
    fields.optional(L"MCALabelInfo::m_mcaEpisode", lhs.m_mcaEpisode, rhs.m_mcaEpisode);
    fields.optional(L"MCALabelInfo::m_mcaPartitionKind", lhs.m_mcaPartitionKind, rhs.m_mcaPartitionKind);
    fields.optional(L"MCALabelInfo::m_mcaPartitionNumber", lhs.m_mcaPartitionNumber, rhs.m_mcaPartitionNumber);
    fields.optional(L"MCALabelInfo::m_mcaAudioContentKind", lhs.m_mcaAudioContentKind, rhs.m_mcaAudioContentKind);
    fields.optional(L"MCALabelInfo::m_mcaAudioElementKind", lhs.m_mcaAudioElementKind, rhs.m_mcaAudioElementKind);
}

} // namespace

bool ComparisonTools::compare(const AssetInfo& lhs, const AssetInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    // Used for each pair of tagged values. The label of the pair comes in from fields.sequence(),
    // and the member's name is appended to it, so a report line tells a differing tag from a
    // differing value.
    const auto compareTaggedValues = [&](const Label& element, const TaggedValue& left, const TaggedValue& right) {
        fields.value({element, L"::m_tag"}, left.m_tag, right.m_tag);
        fields.value({element, L"::m_value"}, left.m_value, right.m_value);
    };

    fields.value(L"AssetInfo::m_containerKind", lhs.m_containerKind, rhs.m_containerKind);
    fields.value(L"AssetInfo::m_duration", lhs.m_duration, rhs.m_duration);
    fields.value(L"AssetInfo::m_startTimecode", lhs.m_startTimecode, rhs.m_startTimecode, timeCodeText);
    // A different track count skips only the track details; the fields below are still compared.
    trackList(fields, L"AssetInfo::m_tracks.size ()", lhs.m_tracks, rhs.m_tracks,
              L"AssetInfo structures have a different count of tracks, bypassing track comparison.");
    fields.optional(L"AssetInfo::m_mediaContainer", lhs.m_mediaContainer, rhs.m_mediaContainer);
    fields.optional(L"AssetInfo::m_mediaContainerGUID", lhs.m_mediaContainerGUID, rhs.m_mediaContainerGUID);
    // SourceInfo is a plain member and present on both sides, so the step is called directly. The
    // audio labels sit behind a pointer that may be null and therefore go through
    // fields.optional() first.
    nestedComparison(fields)(lhs.m_sourceInfo, rhs.m_sourceInfo);
    fields.optional(L"AssetInfo::m_multiChannelAudioInfo", lhs.m_multiChannelAudioInfo, rhs.m_multiChannelAudioInfo,
                    nestedComparison(fields));
    fields.sequence(L"AssetInfo::m_taggedValues", lhs.m_taggedValues, rhs.m_taggedValues, compareTaggedValues);
    fields.optional(L"AssetInfo::m_materialID", lhs.m_materialID, rhs.m_materialID);
    fields.optional(L"AssetInfo::m_materialName", lhs.m_materialName, rhs.m_materialName);
    return fields.equal();
}

bool ComparisonTools::compare(const SourceInfo& lhs, const SourceInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    fields.optional(L"SourceInfo::m_physicalSourceID", lhs.m_physicalSourceID, rhs.m_physicalSourceID);
    fields.optional(L"SourceInfo::m_physicalSourceName", lhs.m_physicalSourceName, rhs.m_physicalSourceName);
    fields.named(L"SourceInfo::m_physicalSourceDescriptor", lhs.m_physicalSourceDescriptor,
                 rhs.m_physicalSourceDescriptor);
    // Uses the same position-by-position pairing as the asset's own tracks.
    trackList(
        fields, L"SourceInfo::m_physicalSourceTracks.size ()", lhs.m_physicalSourceTracks, rhs.m_physicalSourceTracks,
        L"SourceInfo structures have a different count of m_physicalSourceMobTracks, bypassing track comparison.");
    return fields.equal();
}

bool ComparisonTools::compare(const IPAMInfo& lhs, const IPAMInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    fields.value(L"PAMInfo::m_physicalSourceMOBOffset", lhs.physicalSourceMOBOffset(), rhs.physicalSourceMOBOffset());
    fields.value(L"PAMInfo::m_mobOffsetType", lhs.physicalSourceMobDescriptorType(),
                 rhs.physicalSourceMobDescriptorType());
    // Naming std::wstring_view makes these fields compare by their characters. With a deduced
    // type, accessors that return wchar_t pointers would have their addresses compared, and equal
    // texts in two objects would differ.
    fields.value<std::wstring_view>(L"PAMInfo::m_tapeName", lhs.tapeName(), rhs.tapeName());
    fields.value<std::wstring_view>(L"PAMInfo::m_physicalSourceMobID", lhs.physicalSourceMobID(),
                                    rhs.physicalSourceMobID());
    fields.value<std::wstring_view>(L"PAMInfo::m_masterMobID", lhs.masterMobID(), rhs.masterMobID());
    return fields.equal();
}

bool ComparisonTools::compare(const MultiChannelAudioInfo& lhs, const MultiChannelAudioInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    // The three maps are checked independently: a size mismatch in one leaves out that map's
    // entries but not the other two maps.
    labelMap(fields, L"MultiChannelAudioInfo::audioChannelMap ()", lhs.audioChannelMap(), rhs.audioChannelMap());
    labelMap(fields, L"MultiChannelAudioInfo::soundfieldGroupMap ()", lhs.soundfieldGroupMap(),
             rhs.soundfieldGroupMap());
    labelMap(fields, L"MultiChannelAudioInfo::groupOfSoundfieldGroupsMap ()", lhs.groupOfSoundfieldGroupsMap(),
             rhs.groupOfSoundfieldGroupsMap());
    return fields.equal();
}

// Covers just the common fields; the overloads for channels and soundfield groups add the links
// that belong to those types.
bool ComparisonTools::compare(const MCALabelInfo& lhs, const MCALabelInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    labelFields(fields, lhs, rhs);
    return fields.equal();
}

// The right side is taken as the base type, so its real type has to be found at run time. The
// common fields come first and are compared even when the types turn out to differ.
bool ComparisonTools::compare(const MCAAudioChannel& lhs, const MCALabelInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    labelFields(fields, lhs, rhs);
    // The result is null when rhs is not an MCAAudioChannel; the link is then skipped, as the
    // other label has none to compare with.
    if (const auto* other = fields.sameType<MCAAudioChannel>(rhs, L"MCALabelInfo", L"MCAAudioChannelLabelInfo")) {
        fields.optional(L"MCAAudioChannelLabelInfo::m_soundfieldGroupLinkID", lhs.m_soundfieldGroupLinkID,
                        other->m_soundfieldGroupLinkID);
    }
    return fields.equal();
}

bool ComparisonTools::compare(const MCASoundfieldGroup& lhs, const MCALabelInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    labelFields(fields, lhs, rhs);
    if (const auto* other = fields.sameType<MCASoundfieldGroup>(rhs, L"MCALabelInfo", L"MCASoundfieldGroupLabelInfo")) {
        // Compared as a sequence, unlike the single optional link of a channel: a soundfield group
        // can name several groups, and their order counts.
        fields.sequence(L"MCASoundfieldGroupLabelInfo::m_groupOfSoundfieldGroupsLinkID",
                        lhs.m_groupOfSoundfieldGroupsLinkID, other->m_groupOfSoundfieldGroupsLinkID);
    }
    return fields.equal();
}

} // namespace Vantrel::Utilities
