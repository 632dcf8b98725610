#pragma once

#include "platform/AAF/Types/Values.h"
#include "platform/MXF/DataIO/Slice.h"

#include <memory>
#include <optional>

namespace Moravel14::Zuvo::Generic {

class AtomFile;
class AtomReader;
class ContainerIF;
class FileMobIF;

/// The essence of an OP-Atom file, frame-wrapped or clip-wrapped, finished or growing.
///
/// A sample is one edit unit at the file mob's `GetEditRate`, also for PCM. Samples count in stored order from the
/// start of the file, pre-charge included; master positions count in the same units from the start of the master mob.
/// One thread at a time uses it, but any may call `GetAvailableLength`. Damage throws `InvalidFile`.
class MediaIF {
public:
    struct MasterSlot {
        MobID mobID;
        SlotID slotID = 0;
    };

    struct IndexEntry {
        std::int8_t temporalOffset = 0;
        std::int8_t keyFrameOffset = 0;
        bool isRandomAccess = true;
    };

    /// What has been learnt about a file so far.
    using State = std::shared_ptr<AtomReader>;

    /// See `ContainerIF::CreateMedia`.
    MediaIF(const ContainerIF& container, const FileMobIF& fileMob, std::shared_ptr<AtomFile> file);
    ~MediaIF();

    MobID GetFileMobID() const;

    /// The first slot of a master mob that plays this file.
    std::optional<MasterSlot> GetMasterMobID() const { return m_masterSlot; }

    /// Negative if the container is not complete.
    std::int64_t GetSampleCount() const;

    /// How many samples are known to be there now.
    std::int64_t GetAvailableLength() const;

    bool HasConstantSampleSize() const;

    /// Throws `IndexOutOfBounds` for a sample that is not there.
    std::uint32_t GetSampleSize(std::int64_t index) const;

    /// The first element of the essence of a complete file, and the edit units that its metadata has it hold: all of
    /// the file track's, at that track's rate, for a clip; one sample for an element of each. What the size of a PCM
    /// sample is stated to be does not enter.
    struct FirstElement {
        std::uint64_t length = 0;
        std::int64_t editUnits = 0;
        Rational32 editRate;
        /// Of a clip, the edit units that its descriptor's length gives; negative where it states none.
        std::int64_t describedEditUnits = -1;
    };
    /// Nothing while the file is not complete, and where it has no element or its duration is unknown.
    std::optional<FirstElement> GetFirstElement() const;

    /// Where the descriptor of PCM gives two sizes of a sample, BlockAlign against ChannelCount and QuantizationBits,
    /// the samples of all channels take `bytes` each from then on, as the caller has found them to be. Changes nothing
    /// for a descriptor that states one size, nor for other essence. Call it before any sample is read.
    void SettlePCMSampleSize(std::uint32_t bytes);

    /// A null slice if the sample is not there, or not yet. Compressed sound may have samples of no bytes.
    MXF::SDK::DataIO::Slice ReadSample(std::int64_t index);

    /// Whether it has an index or needs none. True also while it is not complete, for then the index may still come.
    bool canSeekInContainer() const;

    /// 2 where the index counts fields, whose offsets `GetIndexEntry` then gives; otherwise 1.
    std::uint8_t GetIndexEntriesPerFrame() const;

    /// This and the three below throw `IndexOutOfBounds` for what is not in the file, or not yet. The position just
    /// after the last sample of a complete file counts as in it.
    IndexEntry GetIndexEntry(std::int64_t index) const;

    std::int64_t essenceContainerPositionForMasterMobPosition(std::int64_t masterPosition) const;

    /// How many samples before that container position must be decoded to display everything from there on.
    std::int64_t computeEssenceContainerPreChargeForMasterMobPosition(std::int64_t masterPosition) const;

    /// How many samples after that container position must be decoded to display everything up to and including it.
    std::int64_t computeEssenceContainerRollOutForMasterMobPosition(std::int64_t lastMasterPosition) const;

    /// Lets the media of a re-opened file go on where this one is, instead of searching it from the start.
    /// Restore before any other thread has the new media.
    State SaveState() const { return m_reader; }
    void RestoreState(const State& state);

private:
    std::int64_t containerPosition(std::int64_t masterPosition) const;

    const ContainerIF& m_container;
    const FileMobIF& m_fileMob;
    std::optional<MasterSlot> m_masterSlot;
    State m_reader;
};

} // namespace Moravel14::Zuvo::Generic
