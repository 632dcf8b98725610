// The comparison of edit lists, which the information model declares and which needs the edit-list types.

#include "EditList/EditClip.h"
#include "EditList/EditListInfo.h"
#include "EditList/EditTrack.h"
#include "Model/Comparison/ComparisonTools.h"
#include "Model/Comparison/FieldComparison.h"
#include "Model/EssenceTrackInfo.h"

namespace Vantrel::Utilities {

namespace {

using Label = FieldComparison::Label;

/// Pairs the elements of two lists of shared pointers; an element missing on one side is reported at its index.
template <class Count, class Element, class Compare>
void pairwise(FieldComparison& fields, const wchar_t* elementLabel, Count count, Element element, Compare compare)
{
    // The single count serves both sides, so callers must first establish that the two lists are
    // equally long. The loop stops once fields.decided() turns true, and an index where both
    // pointers are null reports nothing.
    for (std::uint64_t i = 0; i < count && !fields.decided(); ++i) {
        const auto lhs = element(true, i);
        const auto rhs = element(false, i);
        if (lhs && rhs)
            fields.nested([&](std::wostream* out) { return compare(*lhs, *rhs, out, i); });
        else if (lhs || rhs)
            fields.absence({elementLabel, L" at index ", i, L""}, L" is", !lhs);
    }
}

} // namespace

// Identity rests on the identifier alone, so two separate source objects with equal ids compare
// equal.
bool ComparisonTools::compare(const EditList::IEditSource& lhs, const EditList::IEditSource& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    fields.value(L"IEditSource::id ()", lhs.id(), rhs.id(),
                 [](const EditList::EditSourceID& id) { return id.to_string(); });
    return fields.equal();
}

bool ComparisonTools::compare(const EditList::EditClip& lhs, const EditList::EditClip& rhs, std::wostream* out,
                              const std::uint64_t* index)
{
    // The index is the clip's position in its track; it plays no part in the fields below except
    // the essence tracks, to whose comparison it is handed on.
    FieldComparison fields(out);
    fields.optional(L"EditClip::source ()", lhs.source(), rhs.source(), [&](const auto& left, const auto& right) {
        fields.nested([&](std::wostream* stream) { return compare(left, right, stream); });
    });
    // Raw pointers are passed on, so a clip without a source essence track reaches that comparison
    // as null instead of being dereferenced here.
    fields.nested([&](std::wostream* stream) {
        return compare(lhs.sourceEssenceTrack().get(), rhs.sourceEssenceTrack().get(), stream, index);
    });
    fields.value(L"EditClip::sourceTrackIndex ()", lhs.sourceTrackIndex(), rhs.sourceTrackIndex());
    fields.value(L"EditClip::sourceStartTime ()", lhs.sourceStartTime(), rhs.sourceStartTime());
    fields.value(L"EditClip::length ()", lhs.length(), rhs.length());
    return fields.equal();
}

bool ComparisonTools::compare(const EditList::EditTrack& lhs, const EditList::EditTrack& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    fields.value(L"EditTrack::editRate ()", lhs.editRate(), rhs.editRate());
    // Leaving here keeps the pairing below from asking the shorter track for a clip that it lacks:
    // with 3 clips against 2, index 2 exists on one side only. The edit rates are compared before
    // this exit.
    if (!fields.sameCount(L"EditTrack::clipsCount ()", lhs.clipsCount(), rhs.clipsCount(),
                          L"EditTrack instances have a different count of clips, bypassing clip comparison."))
        return false;
    // Clips pair by position, not by content: A, B against B, A gives two unequal pairs when A and
    // B differ.
    pairwise(
        fields, L"EditTrack::clip ()", lhs.clipsCount(),
        [&](bool left, std::uint64_t i) { return (left ? lhs : rhs).clip(i); },
        [](const EditList::EditClip& left, const EditList::EditClip& right, std::wostream* stream, std::uint64_t i) {
            // The address is that of this lambda's own parameter, so it is good only while the
            // call lasts.
            return compare(left, right, stream, &i);
        });
    return fields.equal();
}

bool ComparisonTools::compare(const EditList::EditListInfo& lhs, const EditList::EditListInfo& rhs, std::wostream* out)
{
    FieldComparison fields(out);
    // EditListInfo::track indexes its vector without a bounds check, so equal counts are a
    // precondition for reading both lists with the count of the left one.
    if (!fields.sameCount(L"EditListInfo::tracksCount ()", lhs.tracksCount(), rhs.tracksCount(),
                          L"EditListInfo instances have a different count of tracks, bypassing track comparison."))
        return false;
    pairwise(
        fields, L"EditListInfo::track ()", lhs.tracksCount(),
        [&](bool left, std::uint64_t i) { return (left ? lhs : rhs).track(i); },
        [](const EditList::EditTrack& left, const EditList::EditTrack& right, std::wostream* stream, std::uint64_t) {
            return compare(left, right, stream);
        });
    return fields.equal();
}

} // namespace Vantrel::Utilities
