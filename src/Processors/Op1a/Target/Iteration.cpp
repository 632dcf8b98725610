// The target processor at work: a unit at a time, and the end of the file.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Op1a/Target/HDFIndexTableGenerator.h"
#include "Processors/Op1a/Target/TargetSink.h"
#include "platform/MXF/Writing/Creator.h"
#include "platform/MXF/Writing/GenericOPBuilder.h"

#include <algorithm>
#include <ios>

namespace Vantrel::Processors::Op1a {

namespace {

using MXF::SDK::MXFIO::Creator;
using PartitionStatus = Creator::PartitionStatus;

/// Gives whether the source may have more.
bool dropUnit(DataIO::ElementUnitSource* source)
{
    if (!source || source->endOfStream())
        return false;
    source->read();
    return !source->endOfStream();
}

/// A unit of each in turn, since one upstream thread may feed them all.
void drain(const std::vector<IntrospectionSource_ptr>& sources)
{
    for (bool hasMore = true; hasMore;) {
        hasMore = false;
        // dropUnit() stands first in the condition, so that a source already known to have more
        // doesn't cut short the turn of the next ones.
        for (const IntrospectionSource_ptr& source : sources)
            hasMore = dropUnit(source.get()) || hasMore;
    }
}

// A failed seek only leaves the partition as it is, with a warning; a failed update throws.
void closePartition(Creator& creator, MXF::SDK::DataIO::RandomAccessDataSink& sink, std::uint64_t offset,
                    const wchar_t* name)
{
    if (sink.seek(offset) != offset) {
        VANTREL_LOG_WARN(L"Unable to update partition at offset 0x"
                         << std::hex << offset << L". Unable to seek to the required position in the file.");
        return;
    }
    const bool isUpdated = creator.updatePartition(offset, PartitionStatus::ClosedComplete);
    KIV_ENFORCE(isUpdated, Assertion, L"MXFTargetProcessor unexpectedly failed to close " << name << L".");
}

} // namespace

bool MXFTargetProcessor::attemptToAbort()
{
    // Just a flag: the job ends at the next call of nextIteration(), and a unit being written is
    // finished first.
    m_abortRequested = true;
    return true;
}

std::optional<std::size_t> MXFTargetProcessor::inputTrackOfTheFailure() const
{
    // Read once, so that the value compared is also the value returned.
    const std::size_t taken = m_trackTaken;
    return taken == noTrackTaken ? std::nullopt : std::optional<std::size_t>(taken);
}

void MXFTargetProcessor::iterationsEnded()
{
    // A host may keep the job's objects long after the run, as one that reads its result does: the next job on this
    // path, of this process or of another, would be refused the file until then. Nothing writes after an abort.
    if (m_abortRequested)
        m_sink.reset();
}

bool MXFTargetProcessor::nextIteration()
{
    if (m_abortRequested)
        return false;
    // The preload takes an iteration of its own, so the first unit is written by a later call.
    if (!m_preloadControl.isPreloaded()) {
        preloadProcessor();
        return true;
    }
    KIV_ENFORCE(m_opBuilder && m_creator, InvalidState,
                L"MXFTargetProcessor must be initialized before attempting to write units.");

    const bool continues = writeNextUnit();
    if (m_sink)
        m_sink->flushIfDue();
    // Sound tracks beyond the preset's number are read in step, a unit an iteration, though
    // nothing of them is written.
    for (const DataIO::ElementUnitSource_ptr& source : m_silencedTrackSources)
        dropUnit(source.get());
    return continues;
}

std::uint64_t MXFTargetProcessor::processedEditUnitsCount()
{
    const std::uint64_t written = m_processedEditUnits;
    const std::uint64_t before = m_unitsBeforeOrigin;
    // The inner min keeps the unsigned subtraction from wrapping: with 12 units before the origin,
    // 5 written give 0 and 30 give 18. The outer one leaves out what is written past the asset's
    // end.
    return std::min<std::uint64_t>(written - std::min(written, before), m_unitsOfAsset);
}

bool MXFTargetProcessor::writeNextUnit()
{
    // Partitions that will not be written again are closed from the start.
    const PartitionStatus partitionStatus =
        m_constraintFlags.m_closedMetadata ? PartitionStatus::ClosedComplete : PartitionStatus::OpenIncomplete;

    switch (m_creator->status()) {
    case Creator::Status::NotStarted: m_creator->writeUnit(partitionStatus); return true;
    case Creator::Status::WritingHeaderPartition:
    case Creator::Status::WritingBodyPartition: {
        // Reset before the write, so that isSwitched() speaks of this call alone; a call that
        // switched partitions isn't counted as an edit unit where body partitions are expected.
        m_partitionSwitchingListener.reset();
        const bool hasWritten = m_creator->writeUnit(partitionStatus);
        if (hasWritten && !(m_partitionSwitchingListener.isSwitched() && areBodyPartitionsExpected()))
            ++m_processedEditUnits;
        return true;
    }
    // The last partition is written here, but the sink is completed by a later call, which finds
    // the creator finished.
    case Creator::Status::EssenceEnded: finalize(); return true;
    case Creator::Status::Finished: break;
    }

    if (m_sink)
        m_sink->complete();
    m_sink.reset();
    if (!m_createdFile.empty())
        session().createdFiles().finished(m_createdFile);
    return false;
}

void MXFTargetProcessor::finalize()
{
    // Has to come before the update and the last writes, because the generator's single-location
    // flags depend on it.
    if (m_hdfIndexTableGenerator)
        m_hdfIndexTableGenerator->essenceFinished();
    m_opBuilder->update();

    if (m_constraintFlags.m_closedMetadata) {
        m_creator->writeUnit(PartitionStatus::ClosedComplete);
    } else {
        // Written open first; closePartitions() then goes back over the file, if the sink allows
        // random access.
        m_creator->writeUnit(PartitionStatus::OpenIncomplete);
        closePartitions();
    }
    drain(m_trackSources);
}

void MXFTargetProcessor::closePartitions()
{
    MXF::SDK::DataIO::RandomAccessDataSink* sink = m_sink->randomAccessSink();
    if (!sink) {
        if (applyARDZDFConstraints()) {
            VANTREL_LOG_WARN(L"Vantrel was requested to create ARD/ZDF compliant media, but the target location is not "
                             L"randomly accessible, which means the body partitions won't be closed as required by "
                             L"the specification.");
        }
        return;
    }

    m_creator->finishWork();
    // The packs are keyed by file offset, so the first is the header and the last the footer; the
    // partitions between them are closed only under the ARD/ZDF constraints.
    const auto& packs = m_creator->partitionPacks();
    closePartition(*m_creator, *sink, packs.begin()->first, L"HeaderPartition");
    if (!applyARDZDFConstraints()) {
        closePartition(*m_creator, *sink, packs.rbegin()->first, L"FooterPartition");
        return;
    }
    for (auto pack = std::next(packs.begin()); pack != packs.end(); ++pack)
        closePartition(*m_creator, *sink, pack->first, L"a Body or Footer Partition");
}

} // namespace Vantrel::Processors::Op1a
