#pragma once

#include "platform/AAF/Media/AtomFile.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/MXF/Reading/ContentStorageReader.h"

#include <mutex>

namespace Moravel14::Zuvo::Generic {

/// Finds the samples of an OP-Atom file, which it follows as it grows. Its user holds `mutex` during every call.
class AtomReader {
public:
    AtomReader(std::shared_ptr<AtomFile> file, SlotID slotID, const Rational32& sampleRate);

    const AtomFile& file() const { return *m_file; }
    const MXF::SDK::MXFIO::ContainerTrack& track() const { return m_track; }
    MXF::SDK::MXFIO::ContainerIndex& index() { return m_storage.index(); }

    /// Nothing if it is not there, or not yet.
    std::optional<MXF::SDK::KLV::Packet> find(std::int64_t sample);

    /// How many samples are known to be there.
    std::int64_t available();

    /// See `MediaIF::SettlePCMSampleSize`.
    void settleSampleSize(std::uint32_t bytes);

    /// See `MediaIF::GetFirstElement`.
    std::optional<MediaIF::FirstElement> firstElement();

    bool hasIndex() { return m_storage.hasIndexingInformation(); }
    bool hasConstantSampleSize();
    std::uint8_t indexEntriesPerSample();

    std::mutex mutex;

private:
    std::int64_t count();

    std::shared_ptr<AtomFile> m_file;
    FileSource m_source;
    MXF::SDK::MXFIO::Reader2 m_reader;
    MXF::SDK::MXFIO::ContentStorageReader m_storage;
    const MXF::SDK::MXFIO::ContainerTrack& m_track;
    const Rational32 m_sampleRate;
    MXF::SDK::MXFIO::ElementReader m_elements;
    std::int64_t m_next = -1; ///< The sample at which `m_elements` stands.
    std::int64_t m_found = 0; ///< No sample before this one is missing.
    std::optional<std::int64_t> m_finalCount;
};

} // namespace Moravel14::Zuvo::Generic
