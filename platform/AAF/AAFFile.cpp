/*
 * Opens an AAF file held in memory and shows its mobs to a caller through component interfaces.
 * `createAAFFile` copies the bytes into a `MemoryAAFFile`, whose `GetHeader` parses them into a
 * container that a `HeaderView` owns. `GetMobs` then copies the mobs of the wanted kind into
 * `MobView` objects and hands them out through a `MobEnumeration`. Parsing waits for `GetHeader`,
 * so bytes that are no AAF file go unnoticed at creation.
 */
#include <Vantrel/AAFFile.h>

#include "platform/AAF/Helper.h"
#include "platform/AAF/Mobs/CompositionMobIF.h"
#include "platform/AAF/Mobs/MasterMobIF.h"
#include "platform/AAF/Mobs/SourceMobs.h"
#include "platform/Components/Component.h"
#include "platform/Components/UzoPtr.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

using namespace Moravel14::Zuvo::Generic;
using Jovix::Uzo::makeComponent;

/// What a mob tells through the interface, copied, so that it needs nothing of the container.
class MobView : public Jovix::Uzo::Implements<IAAFMob> {
public:
    explicit MobView(const MobIF& mob)
    {
        for (const wchar_t character : mob.GetName()) {
            const auto code = static_cast<char32_t>(character);
            // UTF-16 holds a code point from 0x10000 up as two units. U+1F3AC leaves 0xF3AC after
            // the subtraction; its upper bits give 0xD83C and its lower ten 0xDFAC.
            if (code < 0x10000) {
                m_name += static_cast<char16_t>(code);
            } else {
                m_name += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                m_name += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
        }
        // AAF keeps the material number, the second half, as an AUID: its first three fields little-endian.
        const MobID id = mob.GetMobID();
        std::copy(id.buffer(), id.buffer() + 32, m_id.bytes);
        // The first 16 bytes and the last 8 keep their order. A four-byte field 12 34 56 78
        // becomes 78 56 34 12, and the two-byte fields after it swap likewise.
        std::reverse(m_id.bytes + 16, m_id.bytes + 20);
        std::reverse(m_id.bytes + 20, m_id.bytes + 22);
        std::reverse(m_id.bytes + 22, m_id.bytes + 24);
        const MXF::SDK::Types::TimeStamp time = mob.GetCreateTime();
        m_createTime = {time.year, time.month, time.day, time.hour, time.minute, time.second, time.quarterMilliseconds};
    }

    // The length is in bytes and includes the terminator: a name of four units needs (4 + 1) * 2 =
    // 10. A surrogate pair counts as two units.
    UzoResult GetNameBufLen(std::uint32_t* bytes) override
    {
        if (!bytes)
            return UzoResult_NullPointer;
        *bytes = static_cast<std::uint32_t>((m_name.size() + 1) * sizeof(char16_t));
        return UzoResult_OK;
    }

    UzoResult GetName(char16_t* name, std::uint32_t bytes) override
    {
        if (!name)
            return UzoResult_NullPointer;
        // This is the same figure that `GetNameBufLen` reports; a smaller buffer is left
        // untouched.
        if (bytes < (m_name.size() + 1) * sizeof(char16_t))
            return UzoResult_SizeMismatch;
        std::copy(m_name.begin(), m_name.end(), name);
        name[m_name.size()] = 0;
        return UzoResult_OK;
    }

    UzoResult GetMobID(AAFMobID* id) override
    {
        if (!id)
            return UzoResult_NullPointer;
        *id = m_id;
        return UzoResult_OK;
    }

    UzoResult GetCreateTime(AAFTimeStamp* time) override
    {
        if (!time)
            return UzoResult_NullPointer;
        *time = m_createTime;
        return UzoResult_OK;
    }

private:
    std::u16string m_name;
    AAFMobID m_id{};
    AAFTimeStamp m_createTime{};
};

class MobEnumeration : public Jovix::Uzo::Implements<IEnumAAFMobs> {
public:
    explicit MobEnumeration(std::vector<UzoPtr<MobView>> mobs) : m_mobs(std::move(mobs)) {}

    UzoResult NextOne(IAAFMob** mob) override
    {
        if (!mob)
            return UzoResult_NullPointer;
        *mob = nullptr;
        // The end is reported with a null mob, and again on every later call, because nothing
        // winds `m_next` back.
        if (m_next == m_mobs.size())
            return UzoResult_NotFound;
        return m_mobs[m_next++]->QueryInterface(IAAFMob::iid, reinterpret_cast<void**>(mob));
    }

private:
    std::vector<UzoPtr<MobView>> m_mobs;
    std::size_t m_next = 0;
};

// The kind follows from the mob's dynamic type. A value outside the enumerators matches nothing
// and reaches the last return.
bool isOfKind(const MobIF& mob, AAFMobKind kind)
{
    switch (kind) {
    case kAAFAllMob: return true;
    case kAAFMasterMob: return dynamic_cast<const MasterMobIF*>(&mob) != nullptr;
    case kAAFFileMob: return dynamic_cast<const FileMobIF*>(&mob) != nullptr;
    case kAAFPhysicalMob: return dynamic_cast<const PhysicalMobIF*>(&mob) != nullptr;
    case kAAFCompositionMob: return dynamic_cast<const CompositionMobIF*>(&mob) != nullptr;
    }
    return false;
}

class HeaderView : public Jovix::Uzo::Implements<IAAFHeader> {
public:
    explicit HeaderView(std::unique_ptr<ContainerIF> container) : m_container(std::move(container)) {}

    // `*mobs` is nulled before the container is read, so an exception leaves it null. If no mob
    // matches, the caller gets an empty enumeration and not an error.
    UzoResult GetMobs(AAFMobKind kind, IEnumAAFMobs** mobs) override
    try {
        if (!mobs)
            return UzoResult_NullPointer;
        *mobs = nullptr;
        std::vector<UzoPtr<MobView>> found;
        for (const MobID& id : m_container->GetMobIDs()) {
            const MobIF* mob = m_container->GetMob(id);
            if (mob && isOfKind(*mob, kind))
                found.push_back(makeComponent<MobView>(*mob));
        }
        return makeComponent<MobEnumeration>(std::move(found))
            ->QueryInterface(IEnumAAFMobs::iid, reinterpret_cast<void**>(mobs));
    } catch (const std::exception&) {
        return UzoResult_Failed;
    }

private:
    std::unique_ptr<ContainerIF> m_container;
};

class MemoryAAFFile : public Jovix::Uzo::Implements<IAAFFile> {
public:
    MemoryAAFFile(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes, bytes + size) {}

    // Each call parses the bytes anew and gives the header a container of its own.
    UzoResult GetHeader(IAAFHeader** header) override
    try {
        if (!header)
            return UzoResult_NullPointer;
        *header = nullptr;
        std::unique_ptr<ContainerIF> container = CreateHelper(ContainerIF::TYPE_AAF).OpenContainer(m_bytes);
        if (!container)
            return UzoResult_Failed;
        return makeComponent<HeaderView>(std::move(container))
            ->QueryInterface(IAAFHeader::iid, reinterpret_cast<void**>(header));
    } catch (const std::exception&) {
        return UzoResult_Failed;
    }

    // The pointer is good until `Close` or the end of the object.
    const std::uint8_t* GetBytes() const override { return m_bytes.data(); }
    std::size_t GetSize() const override { return m_bytes.size(); }

    UzoResult Close() override
    {
        // Assigning a new vector gives the memory back, which `clear` would not do.
        m_bytes = std::vector<std::uint8_t>();
        return UzoResult_OK;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

// The bytes are copied, so the caller may free its own on return. Null with size 0 is accepted and
// makes an empty file object.
IAAFFile* createAAFFile(const void* bytes, std::size_t size) noexcept
try {
    // A length without its bytes is the caller's mistake, which this function cannot throw for.
    if (!bytes && size != 0)
        return nullptr;
    return Jovix::Uzo::CPUzo<MemoryAAFFile>::cUzo::_create(static_cast<const std::uint8_t*>(bytes), size);
} catch (const std::exception&) {
    return nullptr;
}
