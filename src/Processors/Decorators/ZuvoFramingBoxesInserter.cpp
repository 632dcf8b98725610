/*
 * Completes the boxes of picture tracks in both places where a source describes its output: the
 * track information of its push output and its asset information. Each path returns the source's
 * own object when nothing is absent and otherwise fills in a clone.
 */
#include "Processors/Decorators/ZuvoFramingBoxesInserter.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/PictureTrackInfo.h"

#include <algorithm>

namespace Vantrel::Processors::Decorators {

namespace {

bool isPictureLackingBoxes(const EssenceTrackInfo_const_ptr& track)
{
    const auto* picture = dynamic_cast<const PictureTrackInfo*>(track.get());
    // One absent box of the three is enough. A null track or one of another kind gives false,
    // which is why the callers may use static_cast after a true result.
    return picture && !(picture->m_sourceBox && picture->m_essenceBox && picture->m_validBox);
}

class OutputWithBoxes final : public PushOutputDecorator {
public:
    using PushOutputDecorator::PushOutputDecorator;

    EssenceTrackInfo_const_ptr trackInfo(std::size_t trackIndex) const override
    {
        KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds,
                    L"Requested track index is greater than processor output tracks count.");
        EssenceTrackInfo_const_ptr original = originalPushOutput().trackInfo(trackIndex);
        if (!isPictureLackingBoxes(original))
            return original;

        // The source's object is const and may be in use elsewhere, so the boxes go into a clone.
        // Each call makes a new one, so callers cannot compare pointers to recognise a track.
        const PictureTrackInfo_ptr filled = static_cast<const PictureTrackInfo&>(*original).clone();
        PictureTrackInfoHandler::fillAbsentGeometryBoxes(*filled);
        // If no valid box could be derived, the source's description is returned untouched, not a
        // half-filled one.
        return filled->m_validBox ? filled : original;
    }
};

} // namespace

ZuvoFramingBoxesInserter::ZuvoFramingBoxesInserter(const SourcePushProcessor_ptr& decorated)
    : ProcessorDecorator(decorated, L"_ZuvoFramingBoxesInserter")
{
}

PushOutput& ZuvoFramingBoxesInserter::pushOutput()
{
    if (!m_pushOutput) {
        m_pushOutput = std::make_unique<OutputWithBoxes>(
            suffixedName(decoratedProcessor().pushOutput(), L"_ZuvoFramingBoxesInserter_PushOutputDecorator"),
            decoratedProcessor());
    }
    return *m_pushOutput;
}

AssetInfo_const_ptr ZuvoFramingBoxesInserter::outputAssetInfo() const
{
    AssetInfo_const_ptr original = decoratedProcessor().outputAssetInfo();
    if (std::none_of(original->m_tracks.begin(), original->m_tracks.end(), isPictureLackingBoxes))
        return original;

    const AssetInfo_ptr filled = original->clone();
    for (const EssenceTrackInfo_ptr& track : filled->m_tracks) {
        if (isPictureLackingBoxes(track)) {
            auto& picture = static_cast<PictureTrackInfo&>(*track);
            // The track serves as source and target at once, so the boxes it has must be kept
            // while the others are derived. Writing here relies on clone() having copied the track
            // objects too.
            PictureTrackInfoHandler::transformGeometryBoxes(picture, picture, /*keepTargetBoxes=*/true);
        }
    }
    return filled;
}

} // namespace Vantrel::Processors::Decorators
