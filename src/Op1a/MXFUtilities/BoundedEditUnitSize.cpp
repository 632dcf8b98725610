/*
 * Finds the largest size that a track's element takes in an edit unit, from the index alone. The
 * track's first element is matched to a delta entry of the index, or to the whole edit unit, and
 * that delta index then selects the element's size in each unit examined. Units of constant size
 * need one lookup, others a walk over the container's duration.
 */
#include "Op1a/MXFUtilities/BoundedEditUnitSize.h"

#include "Op1a/EssenceContainerIndexer.h"
#include "Op1a/MXFContainerHelper.h"

#include <algorithm>

namespace Vantrel::Op1a::MXFUtilities {

namespace {

/// An element that has no delta entry counts as the whole edit unit if it starts it.
std::optional<std::uint32_t> deltaIndexOf(EssenceContainerIndexer& indexer,
                                          const MXFContainerHelper::FirstElement& element)
{
    std::uint64_t bodyOffset = 0;
    if (!indexer.essenceContainerBodyOffset(element.fileOffset, bodyOffset))
        return std::nullopt;
    if (std::uint32_t index = 0; indexer.deltaEntryIndex(bodyOffset, element.containerEditUnit, index))
        return index;

    constexpr std::uint32_t whole = EssenceContainerIndexer::wholeEditUnit;
    std::uint64_t unitOffset = 0;
    const bool startsUnit =
        indexer.editUnitOffset(element.containerEditUnit, whole, unitOffset) && unitOffset == bodyOffset;
    return startsUnit ? std::optional(whole) : std::nullopt;
}

} // namespace

std::uint32_t boundedEditUnitSize(const MXFContainerHelper& helper, std::uint32_t trackID, bool deepSearch)
{
    EssenceContainerIndexer& indexer = *helper.essenceContainerIndexer(trackID);
    const auto element = indexer.indexSegmentsCount() ? helper.firstElement(trackID) : std::nullopt;
    const std::optional<std::uint32_t> deltaIndex = element ? deltaIndexOf(indexer, *element) : std::nullopt;
    if (!deltaIndex || (!indexer.isCBE() && !deepSearch))
        return 0;

    // Where the units have one size, unit 0 speaks for them all. Otherwise a duration of zero or
    // less skips the loop and gives 0.
    const std::int64_t unitsToExamine = indexer.isCBE() ? 1 : element->containerDuration;
    std::uint32_t largest = 0;
    for (std::int64_t editUnit = 0; editUnit < unitsToExamine; ++editUnit) {
        std::uint32_t size = 0;
        // One failed lookup voids the result, since a maximum over part of the units could be too
        // small.
        if (!indexer.editUnitSize(editUnit, *deltaIndex, size))
            return 0;
        largest = std::max(largest, size);
    }
    return largest;
}

} // namespace Vantrel::Op1a::MXFUtilities
