/*
 * Stores the options for writing media files, with values per essence kind for page size and page
 * count. Optional values come back as pointers, null when nothing is set, which point into the
 * policy itself and must not outlive the value or the policy. Copies are deep, so changing one
 * policy leaves the other alone. The limits on page size and page count are enforced when they are
 * set, not when they are read.
 */
#include <Vantrel/FileWritingPolicy.h>

#include "Kiv/Assert.h"

#include <map>
#include <optional>

namespace Vantrel {

namespace {

constexpr Core::UInt64 sectorSize = 512;

using ValuePerKind = std::map<FileWritingPolicy::EssenceKind, Core::UInt64>;

// The map keeps its elements in place, so the pointer survives additions for other kinds, but not
// the removal of this entry.
const Core::UInt64* valueFor(FileWritingPolicy::EssenceKind kind, const ValuePerKind& values)
{
    const auto found = values.find(kind);
    return found == values.end() ? nullptr : &found->second;
}

} // namespace

struct FileWritingPolicy::Impl {
    Core::UInt64 m_flushPeriod = 0;
    std::optional<Core::Rational> m_maximumDuration;
    bool m_encodeExpectedDuration = false;
    bool m_optimizeForReadWhileWrite = false;
    bool m_useDirectFileIO = true;
    ValuePerKind m_pageSizes;
    ValuePerKind m_maxPagesCounts;
};

FileWritingPolicy::FileWritingPolicy() : m_impl(std::make_unique<Impl>()) {}

// Copies the Impl object, not the pointer to it, so the two policies share no state.
FileWritingPolicy::FileWritingPolicy(const FileWritingPolicy& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

FileWritingPolicy& FileWritingPolicy::operator=(const FileWritingPolicy& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

// Defined here because Impl must be a complete type where it is deleted.
FileWritingPolicy::~FileWritingPolicy() = default;

Core::UInt64 FileWritingPolicy::flushPeriod() const
{
    return m_impl->m_flushPeriod;
}

void FileWritingPolicy::setFlushPeriod(Core::UInt64 milliseconds)
{
    m_impl->m_flushPeriod = milliseconds;
}

const Core::Rational* FileWritingPolicy::maximumDuration() const
{
    // The value lives inside the policy, so a pointer obtained earlier shows a duration set later,
    // and is no longer usable after clearMaximumDuration.
    return m_impl->m_maximumDuration ? &*m_impl->m_maximumDuration : nullptr;
}

void FileWritingPolicy::setMaximumDuration(const Core::Rational& seconds)
{
    m_impl->m_maximumDuration = seconds;
}

void FileWritingPolicy::clearMaximumDuration()
{
    m_impl->m_maximumDuration.reset();
}

bool FileWritingPolicy::encodeExpectedDuration() const
{
    return m_impl->m_encodeExpectedDuration;
}

void FileWritingPolicy::setEncodeExpectedDuration(bool enabled)
{
    m_impl->m_encodeExpectedDuration = enabled;
}

bool FileWritingPolicy::optimizeForReadWhileWrite() const
{
    return m_impl->m_optimizeForReadWhileWrite;
}

void FileWritingPolicy::setOptimizeForReadWhileWrite(bool enabled)
{
    m_impl->m_optimizeForReadWhileWrite = enabled;
}

bool FileWritingPolicy::useDirectFileIO() const
{
    return m_impl->m_useDirectFileIO;
}

void FileWritingPolicy::setUseDirectFileIO(bool enabled)
{
    m_impl->m_useDirectFileIO = enabled;
}

const Core::UInt64* FileWritingPolicy::fileSystemIOPageSize(EssenceKind kind) const
{
    return valueFor(kind, m_impl->m_pageSizes);
}

void FileWritingPolicy::setFileSystemIOPageSize(EssenceKind kind, Core::UInt64 pageSize)
{
    // Zero needs its own test because 0 % 512 is 0 and would pass as a multiple. 4096 is accepted,
    // being 8 times 512; 1000 leaves 488 and throws.
    if (!(pageSize > 0 && pageSize % sectorSize == 0))
        KIV_THROW(InvalidValue, L"FileSystemIOPageSize value is required to be non-zero and a multiple of 512 bytes. "
                                L"It was given "
                                    << pageSize << L".");
    m_impl->m_pageSizes.try_emplace(kind, pageSize);
}

void FileWritingPolicy::clearFileSystemIOPageSize(EssenceKind kind)
{
    m_impl->m_pageSizes.erase(kind);
}

const Core::UInt64* FileWritingPolicy::fileSystemIOMaxPagesCount(EssenceKind kind) const
{
    return valueFor(kind, m_impl->m_maxPagesCounts);
}

void FileWritingPolicy::setFileSystemIOMaxPagesCount(EssenceKind kind, Core::UInt64 maxPagesCount)
{
    // Zero does not stand for "no limit": to remove the entry, call
    // clearFileSystemIOMaxPagesCount, after which the getter returns null.
    if (maxPagesCount == 0)
        KIV_THROW(InvalidValue, L"Setting FileSystemIOMaxPagesCount to 0 is not allowed.");
    m_impl->m_maxPagesCounts[kind] = maxPagesCount;
}

void FileWritingPolicy::clearFileSystemIOMaxPagesCount(EssenceKind kind)
{
    // Erasing a kind that has no entry does nothing, so this may be called at any time.
    m_impl->m_maxPagesCounts.erase(kind);
}

} // namespace Vantrel
