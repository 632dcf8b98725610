/*
 * Fills gaps in picture metadata from one reference format, in two forms: directly in a copy of a
 * clip's format, and as modifiers for a source about to be opened. Both use the same tests and
 * copy the same values, and have to stay in step, or a clip would be tested with other metadata
 * than its opened source gets. The reference must be set before either is called, as it is
 * dereferenced unchecked.
 */
#include "EditList/Mezzanine/PictureMetadataOverrideRule.h"

#include "Core/Rates.h"
#include "Handlers/AssetInfoHandler.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Model/CompoundTrackInfo.h"

#include <algorithm>

namespace Vantrel::EditList {

namespace {

using Handler = PictureTrackInfoHandler;

bool hasColorInformation(const PictureTrackInfo& format)
{
    return Handler::colorRec(format) != ColorRec::NotSet;
}

// Not the exact opposite of `lacksAspectRatio`: a defined ratio with a numerator of 0 or less
// satisfies neither, so a reference with it fills nothing and a clip with it keeps it.
bool hasAspectRatio(const PictureTrackInfo& format)
{
    return format.m_displayAspectRatio != Core::RATIO_UNDEFINED && format.m_displayAspectRatio.numerator() > 0;
}

bool lacksAspectRatio(const PictureTrackInfo& format)
{
    return format.m_displayAspectRatio == Core::RATIO_UNDEFINED;
}

/// The position in the asset's list of all tracks of the track that is, or holds, the picture.
std::uint32_t positionOf(const AssetInfo& asset, const PictureTrackInfo_const_ptr& picture)
{
    // Matches by object identity, not by equal content, so `picture` must come from this same
    // asset. In a list of sound, picture and a compound that holds the wanted picture, the result
    // is 2.
    const auto found = std::ranges::find_if(asset.m_tracks, [&](const EssenceTrackInfo_ptr& track) {
        const auto* compound = dynamic_cast<const CompoundTrackInfo*>(track.get());
        return track.get() == picture.get() || (compound && compound->m_pictureInfo == picture);
    });
    return static_cast<std::uint32_t>(found - asset.m_tracks.begin());
}

} // namespace

PictureTrackInfo_const_ptr PictureMetadataOverrideRule::overrideClipTrackInfo(const PictureTrackInfo_const_ptr& clip,
                                                                              std::size_t clipIndex) const
{
    // Stays null until something has to be filled, so the clip's own object is never written to
    // and both fills share one clone.
    PictureTrackInfo_ptr copy;
    if (!hasColorInformation(*clip) && hasColorInformation(*m_reference)) {
        VANTREL_LOG_INFO(L"EditList picture track doesn't have any color information defined for the clip '"
                         << clipIndex
                         << L"'. Inferring it to have the same colorspace as the most common one used in the track.");
        copy = clip->clone();
        // Both fields are replaced together, so that the result does not mix the clip's values
        // with the reference's.
        copy->m_codingEquations = m_reference->m_codingEquations;
        copy->m_colorPrimaries = m_reference->m_colorPrimaries;
    }
    if (hasAspectRatio(*m_reference) && lacksAspectRatio(copy ? *copy : *clip)) {
        if (!copy)
            copy = clip->clone();
        copy->m_displayAspectRatio = m_reference->m_displayAspectRatio;
    }
    return copy ? copy : clip;
}

PresetsAndOverrides::SourceOverrides PictureMetadataOverrideRule::createSourceOverrides(const IEditSource& source) const
{
    PresetsAndOverrides::SourceOverrides overrides;
    auto& modifiers = overrides.m_trackParameters.m_trackInfoModifiers;
    const AssetInfo_const_ptr asset = source.extract();
    const std::size_t pictures = AssetInfoHandler::pictureTracksCount(*asset);
    for (std::size_t k = 0; k < pictures; ++k) {
        const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*asset, k);
        // With a single picture track the modifier needs no scope; with more, each one keeps to its own track.
        std::optional<PresetsAndOverrides::ModificationScope> scope;
        // The scope takes the position among all tracks, not `k`, which counts pictures only: in
        // sound, picture, sound, picture, the second picture has `k` 1 but position 3.
        if (pictures > 1)
            scope = PresetsAndOverrides::ModificationScope{positionOf(*asset, picture)};

        if (hasColorInformation(*m_reference) && !hasColorInformation(*picture)) {
            auto color = std::make_shared<PresetsAndOverrides::PictureTrackInfoModifier>();
            color->m_colorPrimaries = m_reference->m_colorPrimaries;
            color->m_codingEquations = m_reference->m_codingEquations;
            color->m_modificationScope = scope;
            modifiers.push_back(color);
        }
        // Independent of the colour test above: a picture that lacks both gets two modifiers with
        // the same scope, and one that lacks nothing gets none.
        if (hasAspectRatio(*m_reference) && lacksAspectRatio(*picture)) {
            auto ratio = std::make_shared<PresetsAndOverrides::PictureTrackInfoModifier>();
            ratio->m_imageAspectRatio = m_reference->m_displayAspectRatio;
            ratio->m_modificationScope = scope;
            modifiers.push_back(ratio);
        }
    }
    return overrides;
}

} // namespace Vantrel::EditList
