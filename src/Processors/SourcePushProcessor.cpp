/*
 * Gives sources their defaults: each track has one form, its present one, and seeking is refused.
 * The track questions are answered from the output's descriptions.
 */
#include "Processors/SourcePushProcessor.h"

#include "Kiv/Assert.h"
#include "Model/EssenceTrackInfo.h"

namespace Vantrel::Processors {

namespace {

[[noreturn]] void refuseSeeking()
{
    KIV_THROW(NotImplemented, L"This SourcePushProcessor does not support seeking.");
}

} // namespace

bool shallDeepSearch(const BoundsDetectionRules& rules, TrackInfo::TrackType trackType)
{
    const auto rule = rules.find(trackType);
    // With no rules the answer is true for every kind. With a single rule of false for one kind,
    // that kind gives false, and so do the others, being left out.
    return rule == rules.end() ? rules.empty() : rule->second;
}

std::wstring SourcePushProcessor::fileOfTrack(std::size_t trackIndex) const
{
    const EssenceTrackInfo_const_ptr track = pushOutput().trackInfo(trackIndex);
    return track ? track->m_mediaFile : std::wstring();
}

std::vector<EssenceTrackInfo_const_ptr> SourcePushProcessor::outputCapabilities(std::size_t trackIndex) const
{
    return {pushOutput().trackInfo(trackIndex)};
}

void SourcePushProcessor::defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo)
{
    const EssenceTrackInfo_const_ptr current = pushOutput().trackInfo(trackIndex);
    // Compares by value, so an equal copy is accepted. Nothing is stored, since the accepted form
    // is already the present one; a source with several forms must override this.
    KIV_ENFORCE(current && preferredTrackInfo && *current == *preferredTrackInfo, OperationNotAllowed,
                L"Chosen track info does not belong to capabilities list of specified track.");
}

bool SourcePushProcessor::seek(const MXF::SDK::Templates::Rational64&)
{
    refuseSeeking();
}

void SourcePushProcessor::unsuppressIterating()
{
    refuseSeeking();
}

} // namespace Vantrel::Processors
