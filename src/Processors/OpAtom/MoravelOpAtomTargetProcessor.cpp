// The processor as the chain sees it: its input, its constraints and its iterations.
#include "Processors/OpAtom/MoravelOpAtomTargetProcessor.h"

#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessorImpl.h"
#include "platform/AAF/Types/Exceptions.h"

namespace Vantrel::Processors::OpAtom {

using PresetsAndOverrides::ContainerTemplate;
using PresetsAndOverrides::TargetAudioChannelStructure;

namespace {

/// One channel in each track is all that an OP-Atom file holds.
constexpr std::uint64_t maximumChannels = 64;

} // namespace

MoravelOpAtomTargetProcessor::MoravelOpAtomTargetProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                           AssetInfo_const_ptr targetAssetInfo,
                                                           const FileBasedAsset& targetAsset)
    : PullTargetProcessor(session), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, std::move(targetAssetInfo), targetAsset))
{
}

MoravelOpAtomTargetProcessor::~MoravelOpAtomTargetProcessor() = default;

IMediaAsset_ptr MoravelOpAtomTargetProcessor::resultingAsset() const
{
    // Complete once the files are open; after a failure to open them it names those that exist, which the host must
    // then clean up. An abort before every track had a unit leaves no clip, so there is none to name.
    if (m_impl->stoppedWithATrackOfNothing())
        return {};
    return m_impl->m_resultingAsset;
}

void MoravelOpAtomTargetProcessor::setMediaAssetCallback(IMediaAssetCallback* callback)
{
    m_impl->m_mediaAssetCallback = callback;
}

bool MoravelOpAtomTargetProcessor::nextIteration()
{
    if (closeAfterFailureElsewhere())
        return false;
    if (m_impl->m_aborted || m_impl->m_closed)
        return false;
    try {
        std::unique_lock lock(m_impl->m_mutex);
        return m_impl->doNextIteration();
    } catch (...) {
        // The files are finished and the AAF written, so that what was written can be used; the cause is reported.
        // A notification thread may be building the AAF from the same file list meanwhile.
        std::lock_guard lock(m_impl->m_mutex);
        closeAfterFailure();
        throw;
    }
}

void MoravelOpAtomTargetProcessor::iterationsEnded()
{
    // The abort after the failure may have stopped the thread between two iterations.
    closeAfterFailureElsewhere();
}

bool MoravelOpAtomTargetProcessor::closeAfterFailureElsewhere()
{
    if (!m_impl->m_failedElsewhere || m_impl->m_closed)
        return false;
    // Closed on the target's thread, before the job's thread removes what the failed job made: atoms finished later,
    // as the target is released, would be moved to their final names after that, and the clip's folder, which the
    // target holds while it may write there, would be held until then.
    std::lock_guard lock(m_impl->m_mutex);
    closeAfterFailure();
    return true;
}

void MoravelOpAtomTargetProcessor::closeAfterFailure()
{
    try {
        m_impl->close(true);
    } catch (...) {
        // A full disk has no room for the AAF either: the cause stays the failure that came first. Nor is the
        // target closed again as it is released, which would write the AAF once the failed job's files are gone.
        Kiv::Exceptions::warnAboutCurrentException(L"The OP-Atom target could not be closed after its failure: ");
        m_impl->m_closed = true;
        m_impl->m_folderClaim = {};
    }
}

bool MoravelOpAtomTargetProcessor::attemptToAbort()
{
    m_impl->m_aborted = true;
    return true;
}

bool MoravelOpAtomTargetProcessor::attemptToAbortAfterFailure()
{
    // Before the abort, which ends the inputs: the target that meets their end must not take it for the clip's.
    m_impl->m_failedElsewhere = true;
    return attemptToAbort();
}

std::uint64_t MoravelOpAtomTargetProcessor::processedEditUnitsCount()
{
    return m_impl->m_processedEditUnitsCount;
}

void MoravelOpAtomTargetProcessor::refresh(std::size_t, EssenceTrackInfo_const_ptr)
{
    KIV_THROW(OperationNotAllowed, L"MoravelOpAtomTargetProcessor doesn't support refresh opration.");
}

void MoravelOpAtomTargetProcessor::checkTrackIndex(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
}

void MoravelOpAtomTargetProcessor::registerInputTrackSource(std::size_t trackIndex,
                                                            DataIO::ElementUnitSource_ptr source)
{
    checkTrackIndex(trackIndex);
    m_impl->m_inputTrackSources[trackIndex] = std::move(source);
}

std::optional<std::size_t> MoravelOpAtomTargetProcessor::inputTrackOfTheFailure() const
{
    const std::size_t written = m_impl->m_trackWritten;
    return written == std::numeric_limits<std::size_t>::max() ? std::nullopt : std::optional<std::size_t>(written);
}

DataIO::ElementUnitSource_ptr MoravelOpAtomTargetProcessor::inputTrackSource(std::size_t trackIndex)
{
    checkTrackIndex(trackIndex);
    const auto found = m_impl->m_inputTrackSources.find(trackIndex);
    return found == m_impl->m_inputTrackSources.end() ? nullptr : found->second;
}

std::size_t MoravelOpAtomTargetProcessor::trackCount() const
{
    return m_impl->m_targetAssetInfo->m_tracks.size();
}

EssenceTrackInfo_const_ptr MoravelOpAtomTargetProcessor::trackInfo(std::size_t trackIndex) const
{
    checkTrackIndex(trackIndex);
    return m_impl->m_targetAssetInfo->m_tracks[trackIndex];
}

bool MoravelOpAtomTargetProcessor::isPreloaded() const
{
    return m_impl->m_initialized;
}

Kiv::DataIO::BufferHolder MoravelOpAtomTargetProcessor::serializeAAF() const
{
    return m_impl->serializeAAF();
}

Core::Event<Kiv::DataIO::BufferHolder>& MoravelOpAtomTargetProcessor::initializedEvent()
{
    return m_impl->m_initializedEvent;
}

Core::Event<Kiv::DataIO::BufferHolder>& MoravelOpAtomTargetProcessor::aafWrittenEvent()
{
    return m_impl->m_aafWrittenEvent;
}

void MoravelOpAtomTargetProcessor::activateConstraints(const ContainerConstraints& constraints)
{
    // The target's tracks have the layout already; the constraints are only checked against it.
    for (const auto& constraint : constraints) {
        const auto* audioPreset = dynamic_cast<const TargetAudioChannelStructure*>(constraint.get());
        if (!audioPreset)
            continue;
        KIV_ENFORCE(std::uint64_t{audioPreset->m_numberOfAudioTracks} * audioPreset->m_channelsPerAudioTrack <=
                        maximumChannels,
                    OperationNotAllowed, L"Audio presets exceeds maximum number of channels allowed.");
        KIV_ENFORCE(AssetInfoHandler::soundTracksCount(*m_impl->m_targetAssetInfo) ==
                        audioPreset->m_numberOfAudioTracks,
                    OperationNotAllowed,
                    L"MoravelOpAtomTargetProcessor does not support dropping audio tracks with the "
                    L"TargetAudioChannelStructure preset.");
    }
}

bool MoravelOpAtomTargetProcessor::isContainerConstraintAllowed(const ContainerConstraint& constraint) const
{
    if (PullTargetProcessor::isContainerConstraintAllowed(constraint))
        return true;
    const auto* audioPreset = dynamic_cast<const TargetAudioChannelStructure*>(&constraint);
    return audioPreset && audioPreset->m_channelsPerAudioTrack == 1;
}

bool MoravelOpAtomTargetProcessor::isConstraintTemplateAllowed(const ContainerConstraintTemplate& constraint) const
{
    // An OP-Atom target always describes its physical source, so the template changes nothing.
    return constraint.m_template == ContainerTemplate::ENCODE_ZUVO_PHYSICAL_SOURCE;
}

bool MoravelOpAtomTargetProcessor::Impl::doNextIteration()
{
    if (!m_initialized) {
        initialize();
        return true;
    }

    bool done = true;
    if (m_masterTrackWriter && !m_masterTrackWriter->initialized() && !masterTrackSource()->endOfStream()) {
        initializeMasterTrackWriter();
        for (const auto& [index, source] : m_inputTrackSources)
            done = done && source->endOfStream();
    } else {
        for (const auto& [index, source] : m_inputTrackSources) {
            if (source->endOfStream())
                continue;
            m_trackWritten = index;
            std::optional<DataIO::ElementUnit> unit = source->read();
            if (source->endOfStream() && (!unit || unit->size() == 0))
                continue;
            std::optional<MXF::SDK::DataIO::Slice> slice;
            if (unit)
                slice = unit->contiguousBuffer();
            const bool taken = m_trackWriters.at(index)->writeEditUnit(std::move(slice));
            done = done && (source->endOfStream() || !taken);
        }
    }

    if (const TrackWriter_ptr& counted = m_masterTrackWriter      ? m_masterTrackWriter
                                         : m_trackWriters.empty() ? nullptr
                                                                  : m_trackWriters.begin()->second)
        m_processedEditUnitsCount = unitsOfTheAsset(counted->m_writtenEditUnits);
    checkMetadataInitialized();
    if (!done)
        return true;
    close(false);
    return false;
}

} // namespace Vantrel::Processors::OpAtom
