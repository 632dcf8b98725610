// The end of the target: the files finished, the tracks trimmed to one duration, and the AAF.
#include "AAF/MoravelCommonUtils.h"
#include "Core/TimeUtils.h"
#include "DataIO/PushPullAdapter.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/AssetInfo.h"
#include "Processors/OpAtom/MoravelOpAtomTargetProcessorImpl.h"
#include "Utilities/FeatureRegistry.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/File.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/MXF/Types/Factories.h"
#include "platform/MXF/Types/Platform.h"

#include <Vantrel/Features.h>

#include <algorithm>
#include <filesystem>

namespace Vantrel::Processors::OpAtom {

namespace Moravel = Moravel14::Zuvo::Generic;

namespace {

constexpr std::int64_t unbounded = std::numeric_limits<std::int64_t>::max();

std::int64_t unitsOf(const MXF::SDK::Templates::Rational<long long>& seconds, const Moravel::Rational32& editRate)
{
    return Core::convertSecondsToUnits(seconds, editRate);
}

Moravel::Rational32 rateOf(const MXF::SDK::Templates::Rational<int>& rate)
{
    return {rate.numerator(), rate.denominator()};
}

/// An AAF that is there already stays.
void saveWithoutReplacing(const std::wstring& path, std::span<const std::uint8_t> bytes)
{
    try {
        Moravel::saveNewFile(path, bytes);
    } catch (const Moravel::Exceptions::IOError& failure) {
        // A temporary file's name means nothing to whoever reads the message.
        const std::wstring reason = failure.what();
        if (reason.find(L"'" + path + L"'") != std::wstring::npos)
            KIV_THROW(IOError, reason);
        KIV_THROW(IOError, L"Cannot save the clip's AAF '" << path << L"': " << reason);
    }
}

/// Runs a step of the closing; after a failure of the iteration, what fails in it is passed over.
template <class Step>
void runStep(bool onFailure, Step&& step)
{
    if (!onFailure)
        return step();
    try {
        step();
    } catch (...) {
    }
}

} // namespace

std::vector<std::uint8_t> MoravelOpAtomTargetProcessor::Impl::createAAFBinary() const
{
    AAF::setVantrelIdentification(false);
    Moravel::ContainerIF container;
    const bool result = container.writeUserProductInfo({m_companyName, m_productName, m_productVersion, m_productUID});
    if (!result)
        KIV_THROW(InvalidFormat, L"Couldn't write user product info. Result value = " << 0 << L".");
    m_filelist->PutIntoFile(container);
    return container.serialize();
}

Kiv::DataIO::BufferHolder MoravelOpAtomTargetProcessor::Impl::serializeAAF() const
{
    std::lock_guard lock(m_mutex);
    if (!m_initialized)
        return {};
    const std::vector<std::uint8_t> bytes = createAAFBinary();
    return Kiv::DataIO::BufferHolder::copyOf(bytes.data(), bytes.size());
}

void MoravelOpAtomTargetProcessor::Impl::checkMetadataInitialized()
{
    if (m_metadataInitialized)
        return;
    for (const auto& [index, writer] : m_trackWriters) {
        if (!writer->initialized())
            return;
    }
    m_metadataInitialized = true;
    if (m_optimizeForReadWhileWrite && m_initializedEvent.hasObservers()) {
        const std::vector<std::uint8_t> bytes = createAAFBinary();
        m_initializedEvent.fire(&m_owner, Kiv::DataIO::BufferHolder::copyOf(bytes.data(), bytes.size()));
    }
}

std::int64_t MoravelOpAtomTargetProcessor::Impl::assetDurationUnits() const
{
    return unitsOf(m_targetAssetInfo->m_duration, AssetInfoHandler::computeEditRate(*m_targetAssetInfo));
}

std::uint64_t MoravelOpAtomTargetProcessor::Impl::unitsOfTheAsset(std::uint64_t written) const
{
    const auto editRate = AssetInfoHandler::computeEditRate(*m_targetAssetInfo);
    const PictureTrackInfo_const_ptr picture = AssetInfoHandler::pictureTrack(*m_targetAssetInfo, 0);
    const std::int64_t before = picture && picture->m_framePreCharge
                                    ? std::max<std::int64_t>(unitsOf(*picture->m_framePreCharge, editRate), 0)
                                    : 0;
    const std::uint64_t afterOrigin = written - std::min(written, static_cast<std::uint64_t>(before));
    const std::int64_t duration = assetDurationUnits();
    return duration >= 0 ? std::min(afterOrigin, static_cast<std::uint64_t>(duration)) : afterOrigin;
}

void MoravelOpAtomTargetProcessor::Impl::updateEWCMetadata(bool final)
{
    std::int64_t expected = -1;
    if (!final && m_fileWritingPolicy && m_fileWritingPolicy->encodeExpectedDuration())
        expected = assetDurationUnits();

    std::int64_t known = unbounded;
    for (const auto& [index, writer] : m_trackWriters) {
        const Moravel::MediaTrack& track = *writer->m_mediaTrack;
        const std::int64_t leading = std::max<std::int64_t>(Moravel::MediaWriterIF::queryLeadingEditUnits(), 0);
        const std::int64_t trackKnown = static_cast<std::int64_t>(writer->m_writtenEditUnits) -
                                        (track.segmentStartTime() + leading + track.fileSlotOrigin());
        known = std::min(known, trackKnown);
        writer->m_mediaTrack->SetEstimatedDuration(
            expected >= 0 ? track.segmentStartTime() + expected + track.fileSlotOrigin() : -1);
    }
    m_filelist->updateEWCState(Utilities::isFeatureActive(Utilities::Features::OPATOM_SERIALIZE_EWC_KNOWN_DURATION),
                               known, final);
}

void MoravelOpAtomTargetProcessor::Impl::finalizeTrackWriters(bool onFailure, std::int64_t assetDuration,
                                                              std::int64_t& commonDuration)
{
    for (const auto& [index, writer] : m_trackWriters) {
        VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> finalizing track writer [" << index << L"]...");
        if (!std::exchange(writer->m_finalized, true))
            runStep(onFailure, [&] { writer->m_mediaWriter->finalize(); });

        const EssenceTrackInfo& track = writer->trackInfo();
        const Moravel::Rational32 rate = rateOf(track.m_editRate);
        const std::int64_t fillers = unitsOf(track.m_preFillerLength + track.m_postFillerLength, rate);
        Moravel::MediaTrack& mediaTrack = *writer->m_mediaTrack;
        const std::int64_t stored = mediaTrack.segments().at(writer->sourceClipSegment()).length;
        const std::int64_t preCharge = mediaTrack.preCharge();

        const std::int64_t played = assetDuration - fillers;
        if (played > 0 && played + preCharge <= stored)
            mediaTrack.SetForceDuration(played + preCharge);
        if (stored < preCharge)
            KIV_THROW(InvalidValue, L"MoravelOpAtomTargetProcessor EssenceContainer duration is "
                                        << stored << L", while track pre-charge is " << preCharge
                                        << L" for track index " << index << L".");
        commonDuration = std::min(commonDuration, stored + fillers - preCharge);
    }
}

void MoravelOpAtomTargetProcessor::Impl::closeTrackWriters(bool onFailure)
{
    for (const auto& [index, writer] : m_trackWriters) {
        VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> close track writer [" << index << L"]...");
        if (std::exchange(writer->m_closed, true) || !writer->m_mediaWriter)
            continue;
        runStep(onFailure, [&] {
            writer->m_mediaWriter->setListener(nullptr);
            writer->m_mediaWriter->close();
        });
    }
}

bool MoravelOpAtomTargetProcessor::Impl::stoppedWithATrackOfNothing() const
{
    if (m_discarded)
        return true;
    if (m_closed)
        return false;
    if (m_aborted) {
        return !m_initialized || std::ranges::any_of(m_trackWriters, [](const auto& entry) {
            return !entry.second || entry.second->m_writtenEditUnits == 0;
        });
    }
    // A source that a cancel stops at once, as a composition's, may have given a track nothing by then: its atom
    // would be no more of a clip than after an abort.
    return m_initialized && std::ranges::any_of(m_trackWriters, [this](const auto& entry) {
               const auto source = m_inputTrackSources.find(entry.first);
               const auto queue = source == m_inputTrackSources.end()
                                      ? nullptr
                                      : std::dynamic_pointer_cast<DataIO::PushPullAdapter>(source->second);
               return entry.second && entry.second->m_writtenEditUnits == 0 && queue && queue->isCut();
           });
}

void MoravelOpAtomTargetProcessor::Impl::discardAfterStop()
{
    VANTREL_LOG_WARN(L"MoravelOpAtomTargetProcessor::close () -> stopped before every track had an edit unit: no clip "
                     L"is left, and the files made for it are removed.");
    for (const auto& [index, writer] : m_trackWriters) {
        if (writer && !std::exchange(writer->m_finalized, true))
            runStep(true, [&] { writer->m_mediaWriter->finalize(); });
    }
    closeTrackWriters(true);
    m_trackWriters.clear();
    m_masterTrackWriter.reset();
    m_discarded = true;
    m_closed = true;
    // The job has this one target, and nothing of it is finished: it is what the job leaves unfinished.
    m_owner.session().createdFiles().discardUnfinished();
    m_folderClaim = {};
    drainInputs();
}

void MoravelOpAtomTargetProcessor::Impl::close(bool onFailure)
{
    if (m_closed)
        return;
    // Its files are then no clip, whether the target meets the end of its inputs or is released.
    onFailure = onFailure || m_failedElsewhere;
    if (!m_initialized) {
        // Nothing was written, and a failed job writes nothing more.
        if (onFailure)
            m_folderClaim = {};
        return;
    }
    // An atom of no units and an AAF of a clip that lasts nothing would pass for a clip: the abort leaves none.
    if (!onFailure && stoppedWithATrackOfNothing())
        return discardAfterStop();
    VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () called");
    const std::int64_t assetDuration = assetDurationUnits();
    if (m_optimizeForReadWhileWrite) {
        VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> updateEWCMetadata");
        updateEWCMetadata(true);
    }

    std::int64_t commonDuration = assetDuration < 1 ? unbounded : assetDuration;
    finalizeTrackWriters(onFailure, assetDuration, commonDuration);
    VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> finalized all track writers.");
    for (const auto& [index, writer] : m_trackWriters)
        writer->m_mediaTrack->trimTo(commonDuration);

    VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> checkMetadataInitialized.");
    checkMetadataInitialized();
    closeTrackWriters(onFailure);
    VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> all track writers have been closed.");
    for (const auto& [index, writer] : m_trackWriters)
        runStep(onFailure, [&] { writer->m_mediaWriter->updateFilelist(); });

    VANTREL_LOG_INFO(L"MoravelOpAtomTargetProcessor::close () -> creating final AAF.");
    const std::vector<std::uint8_t> bytes = createAAFBinary();
    saveWithoutReplacing(m_aafFilePath, bytes);
    m_owner.session().createdFiles().addFile(m_aafFilePath);
    if (!onFailure)
        keepFinishedFiles();
    if (m_aafWrittenEvent.hasObservers())
        m_aafWrittenEvent.fire(&m_owner, Kiv::DataIO::BufferHolder::copyOf(bytes.data(), bytes.size()));
    // After a failure the files are the failed job's unfinished work, which it removes: the host is not told of a
    // clip at its final place that will not be there.
    if (!m_optimizeForReadWhileWrite && !onFailure)
        notifyMediaAssetLocationChanged(true);

    m_trackWriters.clear();
    m_masterTrackWriter.reset();
    // Closed before the inputs are drained: a read that fails there must not close the target a second time, which
    // would save and announce the AAF again, now without its media files.
    m_closed = true;
    m_folderClaim = {};
    VANTREL_LOG_INFO(L"Consuming all roll-out data to reach EOS on all input feed streams.");
    if (!onFailure)
        drainInputs();
    VANTREL_LOG_INFO(L"Returning from MoravelOpAtomTargetProcessor::close ()");
}

void MoravelOpAtomTargetProcessor::Impl::drainInputs()
{
    for (bool allEnded = false; !allEnded;) {
        allEnded = true;
        for (const auto& [index, source] : m_inputTrackSources) {
            if (!source || source->endOfStream())
                continue;
            source->read();
            allEnded = allEnded && source->endOfStream();
        }
    }
}

} // namespace Vantrel::Processors::OpAtom
