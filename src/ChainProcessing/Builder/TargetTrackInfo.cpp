#include "ChainProcessing/Builder/TargetTrackInfo.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/DataTrackInfo.h"
#include "PresetsAndOverrides/Utilities.h"

#include <Vantrel/EncodingFormatInterpreter.h>

namespace Vantrel::ChainProcessing {

namespace {

using Handler = PictureTrackInfoHandler;
using PresetsAndOverrides::TargetPresets;

bool isGiven(const wchar_t* label)
{
    return label && *label;
}

void applyPresets(const EssenceTrackInfo_ptr& track, const TargetPresets* presets, std::size_t trackIndex)
{
    if (presets)
        PresetsAndOverrides::Utilities::applyTrackParameters(track, trackIndex, presets->m_trackParameters, true);
}

SignalStandard signalStandardOrInvalid(const PictureTrackInfo& track)
{
    try {
        return Handler::signalStandard(track);
    } catch (const Exceptions::BaseException&) {
        VANTREL_LOG_WARN(L"Failed to compute source signal standard in order to set target YCbCr colorspace. "
                         L"Falling back to use Rec_709 colorspace.");
        return SignalStandard::kSS_Invalid;
    }
}

/// A picture that becomes YUV needs a matrix; where the source names none, its raster suggests one.
void chooseColorRec(const PictureTrackInfo& source, PictureTrackInfo& target)
{
    const bool becomesYUV =
        Handler::colorModel(target) == COLORMODEL_YUV && Handler::colorModel(source) != COLORMODEL_YUV;
    if (!becomesYUV || Handler::colorRec(source) != ColorRec::NotSet)
        return;

    const SignalStandard signal = signalStandardOrInvalid(source);
    if (isSDSignal(signal))
        Handler::setColorRec(target, ColorRec::Rec601);
    else if (isHDSignal(signal))
        Handler::setColorRec(target, ColorRec::Rec709);
}

PictureTrackInfo_ptr interpretLabel(const PictureTrackInfo& source, const wchar_t* label)
{
    PictureTrackInfo_ptr target = EncodingFormatInterpreter::computeTargetPictureTrackInfo(source, label);
    chooseColorRec(source, *target);
    if (source.m_alphaSampleDepth)
        target->m_alphaSampleDepth = Handler::componentDepth(*target);
    target->m_alphaTransparency = source.m_alphaTransparency;
    target->m_alphaPremultiplied = source.m_alphaPremultiplied;
    return target;
}

} // namespace

PictureTrackInfo_ptr createTargetPictureTrackInfo(const PictureTrackInfo& source, const wchar_t* label,
                                                  const TargetPresets* presets, std::size_t trackIndex)
{
    PictureTrackInfo_ptr target = isGiven(label) ? interpretLabel(source, label) : source.clone();
    applyPresets(target, presets, trackIndex);
    return target;
}

SoundTrackInfo_ptr createTargetSoundTrackInfo(const SoundTrackInfo& source, const Rational32& editRate,
                                              const wchar_t* label, const TargetPresets* presets,
                                              std::size_t trackIndex)
{
    SoundTrackInfo_ptr target =
        isGiven(label) ? EncodingFormatInterpreter::computeTargetSoundTrackInfo(source, label) : source.clone();
    KIV_ENFORCE(target != nullptr, InvalidValue,
                L"Failed to compute target sound track for a specified audio template label '" << label << L"'.");
    target->m_editRate = editRate;
    applyPresets(target, presets, trackIndex);
    return target;
}

DataTrackInfo_ptr createTargetDataTrackInfo(const DataTrackInfo& source, const Rational32& editRate,
                                            const TargetPresets* presets, std::size_t trackIndex)
{
    DataTrackInfo_ptr target = source.clone();
    target->m_editRate = editRate;
    applyPresets(target, presets, trackIndex);
    return target;
}

} // namespace Vantrel::ChainProcessing
