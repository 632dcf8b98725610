/*
 * Wraps the packages of one AAF or OP-Atom file in mob objects and answers questions about them by
 * ID or by kind. The metadata is the source of truth: code that adds packages changes it directly
 * and then calls adoptNewMobs, which wraps what is new. Export and serialisation start from the
 * preface and not from the wrappers. For an OP-Atom file the container also follows the file's
 * size, under a mutex of its own, because other threads may ask for it.
 */
#include "platform/AAF/ContainerIF.h"

#include "platform/AAF/Authoring/MobBuilding.h"
#include "platform/AAF/Media/AtomFile.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/AAF/Storage/AAFFormat.h"
#include "platform/AAF/Storage/RegXML.h"
#include "platform/AAF/Types/Translated.h"

#include <chrono>

namespace Moravel14::Zuvo::Generic {
namespace {

// The methods that go through here can rely on both the preface and its content storage; a file
// without either is reported as invalid.
Structural::Preface& prefaceOf(const PartitionMetadata& metadata)
{
    Structural::Preface* preface = Structural::findPreface(metadata);
    if (!preface || !preface->contentStorage())
        throw Exceptions::InvalidFile(L"The file has no header with a content storage.");
    return *preface;
}

// Source packages are told apart by their descriptor: a file descriptor makes a file mob, while
// another one, or none at all, makes a physical mob. A package of no known class still gets a
// plain MobIF, so it is listed and can be found.
std::unique_ptr<MobIF> makeMob(const ContainerIF& container, const Structural::GenericPackage& package)
{
    if (const auto* source = dynamic_cast<const Structural::SourcePackage*>(&package)) {
        if (dynamic_cast<const Structural::FileDescriptor*>(source->descriptor()))
            return std::make_unique<FileMobIF>(container, *source);
        return std::make_unique<PhysicalMobIF>(container, package);
    }
    if (dynamic_cast<const Structural::MaterialPackage*>(&package))
        return std::make_unique<MasterMobIF>(container, package);
    if (dynamic_cast<const Structural::CompositionPackage*>(&package))
        return std::make_unique<CompositionMobIF>(container, package);
    return std::make_unique<MobIF>(container, package);
}

} // namespace

std::uint64_t ContainerIF::SizeInfo::now()
{
    return std::chrono::nanoseconds(std::chrono::system_clock::now().time_since_epoch()).count();
}

ContainerIF::ContainerIF() : m_metadata(std::make_shared<PartitionMetadata>())
{
    // Gives the empty container the preface and content storage that prefaceOf demands, so mobs
    // can be added at once.
    MobBuilding::createHeader(*m_metadata, GetClientID());
}

ContainerIF::ContainerIF(std::shared_ptr<PartitionMetadata> metadata, std::shared_ptr<AtomFile> atom)
    : m_metadata(std::move(metadata)), m_atom(std::move(atom))
{
    // Throws for metadata without a usable header, so no container of such a file comes into
    // being.
    adoptNewMobs();
    // The size that the file has when it is opened is no growth: a file cut short would otherwise count as growing
    // for one more wait.
    m_sizeInfo.availableSize = m_atom ? m_atom->file().size() : 0;
}

ContainerIF::~ContainerIF() = default;

// May be called any number of times. Packages already wrapped keep their object, so pointers from
// GetMob stay valid; growth of the list moves only the owning pointers. Packages without an ID, or
// with a null one, are skipped, and of several with the same ID the first wins.
void ContainerIF::adoptNewMobs()
{
    translated([this] {
        for (const Structural::GenericPackage* package : prefaceOf(*m_metadata).contentStorage()->packages()) {
            const MobID id = package->packageUID().value_or(NULL_MOB_ID.umid());
            // The right side is evaluated first, so if makeMob throws, no null entry is left in
            // the map.
            if (id && !MobExists(id))
                m_mobsByID[id] = m_mobs.emplace_back(makeMob(*this, *package)).get();
        }
    });
}

// Goes through the list and not the map, which would give the order of the IDs instead of that of
// the file. The cast also accepts derived classes, which is why asking for MobIF yields all mobs.
template <class Mob>
std::vector<MobID> ContainerIF::idsOf() const
{
    std::vector<MobID> ids;
    for (const std::unique_ptr<MobIF>& mob : m_mobs) {
        if (dynamic_cast<const Mob*>(mob.get()))
            ids.push_back(mob->GetMobID());
    }
    return ids;
}

std::vector<MobID> ContainerIF::GetMobIDs() const
{
    return idsOf<MobIF>();
}

std::vector<MobID> ContainerIF::GetMasterMobIDs() const
{
    return idsOf<MasterMobIF>();
}

std::vector<MobID> ContainerIF::GetFileMobIDs() const
{
    return idsOf<FileMobIF>();
}

std::vector<MobID> ContainerIF::GetPhysicalMobIDs() const
{
    return idsOf<PhysicalMobIF>();
}

std::vector<MobID> ContainerIF::GetCompositionMobIDs() const
{
    return idsOf<CompositionMobIF>();
}

std::vector<MobID> ContainerIF::GetCompositionMobIDs(MobKind kind) const
{
    std::vector<MobID> ids = GetCompositionMobIDs();
    // The lookup cannot give null here: the IDs come from the list, and a mob enters the list and
    // the map together.
    std::erase_if(ids, [&](const MobID& id) { return GetMob(id)->GetMobKind() != kind; });
    return ids;
}

MobID ContainerIF::GetPrimaryMobID() const
{
    return translated([this] { return primaryMobID(prefaceOf(*m_metadata)); });
}

const MobIF* ContainerIF::GetMob(const MobID& id) const
{
    const auto entry = m_mobsByID.find(id);
    return entry == m_mobsByID.end() ? nullptr : entry->second;
}

bool ContainerIF::IsComplete() const
{
    // An AAF has no atom and counts as complete.
    return !m_atom || m_atom->isComplete();
}

std::unique_ptr<MediaIF> ContainerIF::CreateMedia() const
{
    // The ID that the atom names may be missing from the file or belong to a mob of another kind;
    // both end as null, as does a file mob without slots.
    const auto* fileMob = m_atom ? dynamic_cast<const FileMobIF*>(GetMob(m_atom->fileMobID())) : nullptr;
    if (!fileMob || fileMob->GetSlotIDs().empty())
        return nullptr;
    return translated([&] { return std::make_unique<MediaIF>(*this, *fileMob, m_atom); });
}

void ContainerIF::SetGrowthState(std::uint32_t state)
{
    const std::lock_guard lock(m_sizeMutex);
    m_growthState = state;
}

ContainerIF::SizeInfo ContainerIF::GetSizeInfo() const
{
    const std::lock_guard lock(m_sizeMutex);
    return m_sizeInfo;
}

// If this container saw 500 bytes on opening and the earlier one knew 500, the earlier time of
// growth is taken over. If the sizes differ, the call changes nothing.
void ContainerIF::SetSizeInfo(const SizeInfo& earlier)
{
    const std::lock_guard lock(m_sizeMutex);
    if (earlier.availableSize == m_sizeInfo.availableSize)
        m_sizeInfo = earlier;
}

// Compares with the size last recorded, at first that of opening. A smaller size counts as a
// change too. Size and time are replaced together under the lock, so GetSizeInfo cannot return a
// mixed pair.
bool ContainerIF::RefreshSizeInfo()
{
    const std::lock_guard lock(m_sizeMutex);
    const std::uint64_t size = m_atom ? m_atom->file().size() : 0;
    if (size == m_sizeInfo.availableSize)
        return false;
    m_sizeInfo = {size, SizeInfo::now()};
    return true;
}

std::string ContainerIF::ExportRegXML() const
{
    return translated([this] { return Storage::writeRegXML(prefaceOf(*m_metadata)); });
}

// The identification is added behind those already in the preface and replaces none.
bool ContainerIF::writeUserProductInfo(const UserProductInfo& product)
{
    const std::optional<ProductIdentificationSet> identification = product.identification();
    if (identification)
        MobBuilding::addIdentification(prefaceOf(*m_metadata), *identification);
    return identification.has_value();
}

std::vector<std::uint8_t> ContainerIF::serialize() const
{
    return translated<Exceptions::OperationNotAllowed>([this] { return Storage::writeAAF(prefaceOf(*m_metadata)); });
}

} // namespace Moravel14::Zuvo::Generic
