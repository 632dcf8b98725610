#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/SingleTrackPushOutput.h"
#include "Processors/SourcePushProcessor.h"

#include <optional>

namespace Vantrel::ChainProcessing {

namespace {

std::wstring describe(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::formatDescription(track);
}

std::wstring describe(const SoundTrackInfo& track)
{
    return SoundTrackInfoHandler::formatDescription(track);
}

/// The earliest of the cheapest candidates.
template <typename Track>
struct Cheapest {
    void offer(const std::shared_ptr<const Track>& candidate, int candidateComplexity)
    {
        if (!track || candidateComplexity < complexity) {
            track = candidate;
            complexity = candidateComplexity;
        }
    }

    std::shared_ptr<const Track> track;
    int complexity = 0;
};

/// Tries out the capabilities of one track, and tells why they were turned down.
template <typename Track>
class CapabilityTrial {
public:
    explicit CapabilityTrial(const wchar_t* kind) : m_kind(kind) {}

    std::shared_ptr<const Track> candidate(const EssenceTrackInfo_const_ptr& capability) const
    {
        auto track = qv_track_cast<Track>(capability);
        KIV_ENFORCE(track != nullptr, InvalidValue, L"A capability of a " << m_kind << L" track is of another kind.");
        return track;
    }

    /// What it costs to process the candidate by the routine made for it; nothing if that cannot be done.
    template <typename Routine>
    std::optional<int> complexity(const Routine& routine, const std::shared_ptr<const Track>& candidate) const
    {
        int result = 0;
        EssenceTrackInfo_const_ptr output;
        if (!routine.injector || routine.injector->computeTrackComplexity(candidate, output, result))
            return result;

        const TrackMapping<Track>& mapping = routine.mappings.front();
        VANTREL_LOG_INFO(L"Failed to build " << m_kind << L" processing chain from '"
                                             << describe(*mapping.m_sourceGroup.m_tracks.front()) << L"' to '"
                                             << describe(*mapping.m_targetGroup.m_tracks.front()) << L"'.");
        return std::nullopt;
    }

    void reject(const Track& candidate, const Exceptions::BaseException& error)
    {
        if (!m_firstError.empty())
            return;
        m_firstError = error.message();
        VANTREL_LOG_INFO(L"Enumerating source processor "
                         << m_kind << L" capabilities: capability was rejected due to the following error: "
                         << m_firstError << L". Capability TrackInfo: \n"
                         << describe(candidate) << L".");
    }

    std::shared_ptr<const Track> conclude(std::shared_ptr<const Track> chosen) const
    {
        if (!chosen)
            KIV_THROW(Assertion, L"Failed to setup " << m_kind << L" track processing. " << m_firstError);
        return chosen;
    }

private:
    const wchar_t* m_kind;
    std::wstring m_firstError;
};

/// Lets `choose` decide for each track of the kind that comes in more than one form.
template <typename Track, typename Choose>
void defineOutputs(Processors::SourcePushProcessor& source, Choose choose)
{
    const Processors::PushOutput& output = source.pushOutput();
    for (std::size_t index = 0; index < output.trackCount(); ++index) {
        const auto current = qv_track_cast<Track>(output.trackInfo(index));
        if (!current)
            continue;
        const auto capabilities = source.outputCapabilities(index);
        if (capabilities.size() != 1)
            source.defineOutput(index, choose(capabilities, *current));
    }
}

} // namespace

void BaseProcessingChainBuilderImpl::defineSourcePictureOutput(Processors::SourcePushProcessor& source) const
{
    defineOutputs<PictureTrackInfo>(source, [&](const auto& capabilities, const PictureTrackInfo&) {
        return choosePictureCapability(capabilities);
    });
}

void BaseProcessingChainBuilderImpl::defineSourceSoundOutput(Processors::SourcePushProcessor& source,
                                                             const Rational32& editRate) const
{
    defineOutputs<SoundTrackInfo>(source, [&](const auto& capabilities, const SoundTrackInfo& current) {
        return chooseSoundCapability(capabilities, current, editRate);
    });
}

/// Any compressed form comes before every uncompressed one, whatever it costs.
PictureTrackInfo_const_ptr BaseProcessingChainBuilderImpl::choosePictureCapability(
    const std::vector<EssenceTrackInfo_const_ptr>& capabilities) const
{
    CapabilityTrial<PictureTrackInfo> trial(L"picture");
    Cheapest<PictureTrackInfo> compressed;
    Cheapest<PictureTrackInfo> uncompressed;
    for (const EssenceTrackInfo_const_ptr& capability : capabilities) {
        const PictureTrackInfo_const_ptr candidate = trial.candidate(capability);
        try {
            Rational32 editRate;
            const auto routine =
                createPictureProcessingRoutine(Processors::SingleTrackPushOutput(L"", candidate), editRate);
            if (const auto complexity = trial.complexity(routine, candidate))
                (PictureTrackInfoHandler::isCompressed(*candidate) ? compressed : uncompressed)
                    .offer(candidate, *complexity);
        } catch (const Exceptions::BaseException& error) {
            trial.reject(*candidate, error);
        }
    }
    return trial.conclude(compressed.track ? compressed.track : uncompressed.track);
}

/// The current form stays if it can be processed.
SoundTrackInfo_const_ptr
BaseProcessingChainBuilderImpl::chooseSoundCapability(const std::vector<EssenceTrackInfo_const_ptr>& capabilities,
                                                      const EssenceTrackInfo& current, const Rational32& editRate) const
{
    CapabilityTrial<SoundTrackInfo> trial(L"sound");
    Cheapest<SoundTrackInfo> cheapest;
    for (const EssenceTrackInfo_const_ptr& capability : capabilities) {
        SoundTrackInfo_const_ptr candidate = trial.candidate(capability);
        ProcessingRoutine<SoundTrackInfo> routine;
        try {
            std::vector<SoundTrackInfo_ptr> silentTracks;
            routine = createSoundProcessingRoutine(Processors::SingleTrackPushOutput(L"", candidate), editRate, {},
                                                   silentTracks);
        } catch (const Exceptions::BaseException& error) {
            trial.reject(*candidate, error);
            continue;
        }

        const auto complexity = trial.complexity(routine, candidate);
        if (!complexity)
            continue;
        if (*candidate == current)
            return candidate;
        cheapest.offer(candidate, *complexity);
    }
    return trial.conclude(cheapest.track);
}

} // namespace Vantrel::ChainProcessing
