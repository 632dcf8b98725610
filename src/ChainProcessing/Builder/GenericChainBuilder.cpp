/*
 * Puts a chain together from two providers, one for the source and one for the target, on top of
 * the steps that BaseProcessingChainBuilderImpl runs. The public class only forwards to its Impl,
 * which answers the base class's hooks: most go straight to a provider, while picture, sound and
 * data processing are first composed here and then offered to the target provider for changes. The
 * scrubbing mode has to be chosen first, then setup() called, and only then layers built, because
 * setup() checks the mode and prepares the target provider.
 */
#include "ChainProcessing/Builder/GenericChainBuilder.h"

#include "ChainProcessing/Builder/BaseProcessingChainBuilderImpl.h"
#include "ChainProcessing/Builder/PictureInjectorComposition.h"
#include "ChainProcessing/Builder/SoundTrackStructure.h"
#include "ChainProcessing/Injectors/AudioProcessingChainInjector.h"
#include "ChainProcessing/Injectors/DataTrackParserInjector.h"
#include "ChainProcessing/Source/IChainSourceProvider.h"
#include "ChainProcessing/Target/IChainTargetProvider.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Labels/QvxHDRates.h"
#include "PresetsAndOverrides/Utilities.h"

#include <utility>

namespace Vantrel::ChainProcessing {

namespace {

using namespace MXF::SDK::Metadata::Structural;

/// The pictures that no container gets.
void validateTargetPicture(const PictureTrackInfo& track)
{
    // Refused for every coding, before the rules that depend on one.
    if (track.m_frameLayout == FRAME_LAYOUT_SEGMENTED_FRAME)
        KIV_THROW(InvalidValue,
                  L"Vantrel doesn't support writing SegmentedFrame picture essence. The target's pictures would "
                  L"be stored as segmented frames: give the target a label of interlaced or progressive pictures.");

    const bool fullFrame = track.m_frameLayout == FRAME_LAYOUT_FULL_FRAME;
    // The first coding that matches decides, and a picture of none of the three passes with any
    // layout but segmented frames.
    if (PictureTrackInfoHandler::isQvxHR(track)) {
        if (!fullFrame)
            KIV_THROW(InvalidFormat,
                      L"Only full frame media is supported for QvxHR essence. QvxHR codes progressive pictures only, "
                      L"and the library makes no interlaced pictures progressive: give the target a label of another "
                      L"coding, or an input of progressive pictures.");
    } else if (PictureTrackInfoHandler::isQvxHD(track)) {
        // Rate and scanning are judged together, so a rate accepted for progressive pictures may
        // be refused for interlaced ones.
        if (!EncodingInterpreterHelper::isQvxHDRate(track.m_editRate, PictureTrackInfoHandler::interlaced(track)))
            KIV_THROW(InvalidValue, L"Unsupported edit rate value '"
                                        << track.m_editRate.numerator() << L"/" << track.m_editRate.denominator()
                                        << L"' for QvxHD picture essence encoding '"
                                        << Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding)
                                        << L"'. QvxHD does not code such pictures at that rate: give "
                                           L"the target a label of another coding.");
    } else if (PictureTrackInfoHandler::isJ2K(track)) {
        if (!fullFrame)
            KIV_THROW(InvalidFormat,
                      L"Only progressive full frame media is allowed for J2K bitstream. JPEG 2000 is coded from "
                      L"progressive pictures only, and the library makes no interlaced pictures progressive: give the "
                      L"target a label of another coding, or an input of progressive pictures.");
    }
}

} // namespace

// Stands between the base builder and the two providers, and keeps the scrubbing mode, which the
// outer class reads and writes directly.
class GenericChainBuilder::Impl final : public BaseProcessingChainBuilderImpl {
public:
    Impl(const wchar_t* name, std::shared_ptr<IChainSourceProvider> sourceProvider,
         std::shared_ptr<IChainTargetProvider> targetProvider)
        : BaseProcessingChainBuilderImpl(name), m_sourceProvider(std::move(sourceProvider)),
          m_targetProvider(std::move(targetProvider))
    {
    }

    void setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo) override
    {
        // Scrubbing needs both ends: a source that can seek and a target that can be scrubbed.
        // Checked before the target provider is set up, so a refused chain leaves that provider
        // untouched.
        if (m_scrubbingMode) {
            KIV_ENFORCE(m_sourceProvider->seekSupported(), NotImplemented,
                        L"Cannot build chain '" << chainName()
                                                << L"' in scrubbing mode as source does not support seeking.");
            KIV_ENFORCE(m_targetProvider->scrubbingSupported(), NotImplemented,
                        L"Cannot build chain '" << chainName()
                                                << L"' in scrubbing mode as target does not support scrubbing.");
        }

        const JobDefinition& job = session.jobDefinition();
        // The next statement dereferences the asset, and composePictureInjector() later does so
        // without a test of its own.
        KIV_ENFORCE(job.targetAsset() != nullptr, OperationNotAllowed, L"TargetAsset was not set.");
        // Comes before the base class's setup because the base's hooks are answered by this
        // provider, which gets the asset and the media parameters nowhere else.
        m_targetProvider->setup(session, *job.targetAsset(), job.mediaParameters());
        BaseProcessingChainBuilderImpl::setup(session, std::move(sourceAssetInfo));
    }

    // Shared with whoever passed them in. The pointers are const, so a builder keeps the same two
    // providers for life.
    const std::shared_ptr<IChainSourceProvider> m_sourceProvider;
    const std::shared_ptr<IChainTargetProvider> m_targetProvider;
    // Read in setup() and again whenever picture or sound injectors are created, so it should not
    // change in between.
    bool m_scrubbingMode = false;

private:
    bool targetTrackKindSupported(TrackInfo::TrackType kind) const override
    {
        return m_targetProvider->trackKindSupported(kind);
    }

    void validateTargetTrack(const EssenceTrackInfo& track) const override
    {
        // Sound and data tracks fail the cast and go straight to the provider. A picture has to
        // satisfy the general rules first and then those of the target.
        if (const auto* picture = dynamic_cast<const PictureTrackInfo*>(&track))
            validateTargetPicture(*picture);
        m_targetProvider->validateTargetTrack(track);
    }

    // Also decides on the fill: with true, insertFillHandlingProcessor() returns at once and the
    // source's fillers reach the target as they are.
    bool targetSupportsFillers() const override { return m_targetProvider->fillerSupported(); }

    // Both counts are references that the provider receives directly, so whatever it writes there
    // reaches the base class.
    bool targetRequiresPCMMultiplexing(unsigned& channelsPerTrack, unsigned& numberOfTracks) const override
    {
        return m_targetProvider->requiresPCMMultiplexing(channelsPerTrack, numberOfTracks);
    }

    Processors::SourcePushProcessor_ptr createSourceProcessor(AssetInfo_const_ptr assetInfo) override
    {
        // Unlike the target provider, the source provider is not set up beforehand, so it receives
        // the session here.
        return m_sourceProvider->createSourceProcessor(chainName(), mediaSession(), std::move(assetInfo));
    }

    /// The provider got the asset and the parameters when it was set up.
    Processors::PullTargetProcessor_ptr createTargetProcessor(AssetInfo_const_ptr assetInfo, const IMediaAsset&,
                                                              const MediaParameters&) override
    {
        return m_targetProvider->createTargetProcessor(chainName(), std::move(assetInfo));
    }

    void customizeTargetPictureTracks(PictureTrackMappings& mappings) const override
    {
        m_targetProvider->customizeTargetPictureTracks(mappings);
    }

    // Works in two passes over the same mappings. The provider changes them first and may ask for
    // further tracks; fitSoundTrackStructure() then fits the result to the presets and reports
    // silent and dropped tracks through the last two arguments.
    void customizeTargetSoundTracks(SoundTrackMappings& mappings, std::vector<SoundTrackInfo_ptr>& silentTracks,
                                    std::vector<SoundTrackInfo_const_ptr>& droppedTracks) const override
    {
        // Starts at zero, so a provider that leaves it alone adds no tracks.
        std::size_t tracksToAdd = 0;
        m_targetProvider->customizeTargetSoundTracks(mappings, tracksToAdd);
        // Null without target presets. The smart pointer lives until the end of the method, which
        // keeps the raw pointer passed below valid.
        const auto structure =
            targetPresets() ? PresetsAndOverrides::Utilities::findAudioPresets(*targetPresets()) : nullptr;
        fitSoundTrackStructure(mappings, structure.get(), tracksToAdd, silentTracks, droppedTracks);
    }

    bool targetTakesSoundTrackWhole(const SoundTrackInfo& source, const SoundTrackInfo& target,
                                    const PictureTrackMappings& pictures, bool withData) const override
    {
        return m_targetProvider->takesSoundTrackWhole(source, target, pictures, withData);
    }

    void customizeTargetDataTracks(DataTrackMappings& mappings) const override
    {
        m_targetProvider->customizeTargetDataTracks(mappings);
    }

    // The target provider goes along as an argument because its change applies to the transcoding
    // step inside the composition, not to the finished whole as it does for sound.
    std::unique_ptr<IChainInjector> createPictureProcessingInjector(const PictureTrackMappings& mappings) const override
    {
        return composePictureInjector(mediaSession(), mappings, *m_targetProvider, sourceDuration(), m_scrubbingMode);
    }

    std::unique_ptr<IChainInjector> createSoundProcessingInjector(const SoundTrackMappings& mappings) const override
    {
        SoundProcessingSetup setup;
        // While scrubbing, the sound chain has to be refreshable; pictures get the same demand
        // through the last argument of composePictureInjector().
        setup.refreshRequired = m_scrubbingMode;
        setup.targetLabel = targetAsset().audioTemplate();

        std::unique_ptr<IChainInjector> injector = std::make_unique<AudioProcessingChainInjector>(
            mediaSession(), mappings, makeNameForChainMember(L"AudioProcessingChainInjector"), setup);
        // The injector is passed as the owning pointer, so the provider may wrap or replace it.
        // What it leaves there is returned.
        m_targetProvider->customizeSoundProcessingInjector(mappings, injector);
        return injector;
    }

    std::unique_ptr<IChainInjector> createDataProcessingInjector(const DataTrackMappings& mappings) const override
    {
        // Each mapping must lead from exactly one track to exactly one. The number of mappings is
        // free, whereas pictures allow a single one, and with none at all the loop has nothing to
        // check.
        for (const DataTrackMapping& mapping : mappings) {
            KIV_ENFORCE(mapping.m_sourceGroup.m_tracks.size() == 1, InvalidStructure,
                        L"Vantrel doesn't support data tracks muxing.");
            KIV_ENFORCE(mapping.m_targetGroup.m_tracks.size() == 1, InvalidStructure,
                        L"Vantrel doesn't support data tracks demuxing.");
        }

        // Stays null if the provider has nothing to add. The parser is handed to combine() ahead
        // of the addition.
        std::unique_ptr<IChainInjector> addition;
        m_targetProvider->customizeDataProcessingInjector(mappings, addition);
        return combine(std::make_unique<DataTrackParserInjector>(mediaSession()), std::move(addition));
    }
};

GenericChainBuilder::GenericChainBuilder(const wchar_t* name, std::shared_ptr<IChainSourceProvider> sourceProvider,
                                         std::shared_ptr<IChainTargetProvider> targetProvider)
    : VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(name, std::move(sourceProvider), std::move(targetProvider)))
{
}

// Defined here and not in the header, where Impl is incomplete: std::unique_ptr needs the full
// type to delete it.
GenericChainBuilder::~GenericChainBuilder() = default;

void GenericChainBuilder::setup(const MediaSessionInternal& session, AssetInfo_const_ptr sourceAssetInfo)
{
    m_impl->setup(session, std::move(sourceAssetInfo));
}

// Relies on setup(), without which the target provider knows neither its asset nor its parameters.
bool GenericChainBuilder::buildNextLayer(LayerObjects& layer)
{
    return m_impl->buildNextLayer(layer);
}

// Call it before setup(). Switched on later, the mode would still reach the injectors, but nobody
// would have checked that source and target support it.
void GenericChainBuilder::setScrubbingMode(bool scrubbing)
{
    m_impl->m_scrubbingMode = scrubbing;
}

bool GenericChainBuilder::scrubbingMode() const
{
    return m_impl->m_scrubbingMode;
}

const Topology::TopologyInfo& GenericChainBuilder::topologyInfo() const
{
    return m_impl->topologyInfo();
}

// The builder keeps its share of the ownership, so the caller must not delete the pointer. The
// same goes for targetProvider().
IChainSourceProvider* GenericChainBuilder::sourceProvider() const
{
    return m_impl->m_sourceProvider.get();
}

IChainTargetProvider* GenericChainBuilder::targetProvider() const
{
    return m_impl->m_targetProvider.get();
}

} // namespace Vantrel::ChainProcessing
