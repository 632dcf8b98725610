#pragma once

#include "platform/AAF/Identification.h"
#include "platform/AAF/Mobs/MobIF.h"

#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
}

namespace Moravel14::Zuvo::Generic {

class AtomFile;
class MediaIF;

/// The mobs of one AAF file or OP-Atom file, as they were when it was opened (see Helper.h), or of an AAF that is being
/// made. One thread at a time uses it, but any may ask about its size.
class ContainerIF {
public:
    enum Type { TYPE_AAF, TYPE_MXF };

    /// What is known of the growth of an OP-Atom file; all zero if nothing is.
    struct SizeInfo {
        /// Nanoseconds since the epoch.
        static std::uint64_t now();

        std::uint64_t availableSize = 0;
        std::uint64_t lastResizeTime = 0; ///< When the file was last seen growing; 0 if not since it was opened.

        friend bool operator==(const SizeInfo&, const SizeInfo&) = default;
    };

    /// An empty AAF with the client's identification, to be filled by `PutIntoFile` and then serialised.
    ContainerIF();

    /// For `Helper`. `atom` is null for an AAF.
    ContainerIF(std::shared_ptr<MXF::SDK::Metadata::PartitionMetadata> metadata, std::shared_ptr<AtomFile> atom);

    ~ContainerIF();

    Type type() const { return m_atom ? TYPE_MXF : TYPE_AAF; }

    /// All lists are in the order of the file.
    std::vector<MobID> GetMobIDs() const;
    std::vector<MobID> GetMasterMobIDs() const;
    std::vector<MobID> GetFileMobIDs() const;
    std::vector<MobID> GetPhysicalMobIDs() const;
    std::vector<MobID> GetCompositionMobIDs() const;
    std::vector<MobID> GetCompositionMobIDs(MobKind kind) const;

    /// The null ID if the file names none. The file need not hold the mob.
    MobID GetPrimaryMobID() const;

    bool MobExists(const MobID& id) const { return GetMob(id) != nullptr; }

    /// Null if there is none. It lives as long as the container.
    const MobIF* GetMob(const MobID& id) const;

    bool IsMediaFile() const { return m_atom != nullptr; }

    /// The file that it was opened from; empty for one opened from bytes or made anew. A locator relative to the
    /// file names a file beside it.
    const std::wstring& path() const { return m_path; }
    void setPath(std::wstring path) { m_path = std::move(path); }

    /// False for an OP-Atom file that had no footer when it was opened.
    bool IsComplete() const;

    /// What the file is, for readers that tell media files from AAF files by number: 3 or more for a media file,
    /// whose essence starts where its source clips say.
    enum KindCode : std::uint32_t { KIND_AAF = 1, KIND_MXF = 3 };
    std::uint32_t GetKindCode() const { return m_atom ? KIND_MXF : KIND_AAF; }

    /// How a reader sees the growth of the file, 2 once it has seen it complete and waits to be sure. The layer only
    /// keeps it: what it reads does not depend on it.
    void SetGrowthState(std::uint32_t state);

    /// Null unless this is a media file that says which mob its essence belongs to. It must not outlive the container.
    std::unique_ptr<MediaIF> CreateMedia() const;

    SizeInfo GetSizeInfo() const;

    /// Carries on from what an earlier container of the same file knew: an unchanged size keeps its time.
    void SetSizeInfo(const SizeInfo& earlier);

    /// Looks at the file again; true if its size has changed.
    bool RefreshSizeInfo();

    /// All metadata as a UTF-8 document with the root "aaf:AAF", named as in the SMPTE registers. Each package has its
    /// ID as the attribute "aaf:uid".
    std::string ExportRegXML() const;

    /// False, changing nothing, if the product UID is malformed.
    bool writeUserProductInfo(const UserProductInfo& product);

    /// The bytes of an AAF file; see also `saveFile`.
    std::vector<std::uint8_t> serialize() const;

    /// The objects themselves, for what adds mobs. That calls `adoptNewMobs` when it has done.
    MXF::SDK::Metadata::PartitionMetadata& metadata() const { return *m_metadata; }
    void adoptNewMobs();

private:
    template <class Mob>
    std::vector<MobID> idsOf() const;

    std::shared_ptr<MXF::SDK::Metadata::PartitionMetadata> m_metadata;
    std::shared_ptr<AtomFile> m_atom;
    std::vector<std::unique_ptr<MobIF>> m_mobs;
    std::map<MobID, const MobIF*> m_mobsByID;
    std::wstring m_path;

    mutable std::mutex m_sizeMutex;
    SizeInfo m_sizeInfo;
    std::uint32_t m_growthState = 0;
};

/// Writes a temporary file beside the path and renames it, so that nobody ever sees half a file. Throws `IOError`.
void saveFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

} // namespace Moravel14::Zuvo::Generic
