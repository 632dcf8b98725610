/*
 * Keeps a set of optional media parameters in a private Impl and reports an unset one as a null
 * pointer. Text is copied on the way in, while getters for optional values point into the object's
 * own storage. Mob IDs are checked before they are stored. Copies are deep, so two objects do not
 * affect each other.
 */
#include <Vantrel/MediaParameters.h>

#include "Model/Host/MobIDString.h"

#include <optional>
#include <string>

namespace Vantrel {

namespace {

using OptionalText = std::optional<std::wstring>;

// Null means unset, while an empty string is kept as a present but empty value. The getters
// preserve that difference.
OptionalText copyOf(const wchar_t* text)
{
    return text ? OptionalText(text) : std::nullopt;
}

// The pointer refers to the stored string, so it must not be used after that parameter is set
// again or the object is destroyed.
const wchar_t* textOrNull(const OptionalText& text)
{
    return text ? text->c_str() : nullptr;
}

// Gives the address of the contained value, not of a copy, so the same limit on its lifetime
// applies.
template <typename T>
const T* valueOrNull(const std::optional<T>& value)
{
    return value ? &*value : nullptr;
}

} // namespace

struct MediaParameters::Impl {
    // Compares member by member, so a new field takes part without further work. An unset tape
    // name differs from an empty one.
    bool operator==(const Impl&) const = default;

    OptionalText masterMobID;
    OptionalText physicalSourceMobID;
    OptionalText tapeName;
    std::optional<PhysicalSourceMobDescriptorType> descriptorType;
    std::optional<Core::Int64> timecodeStartPosition;
    // Not optional: an offset that was never set cannot be told from one set to 0.
    Core::UInt64 headFrameOffset = 0;
};

MediaParameters::MediaParameters() : m_impl(std::make_unique<Impl>()) {}

MediaParameters::MediaParameters(const MediaParameters& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

// Assigns the contents and not the pointer, so each object keeps its own Impl.
MediaParameters& MediaParameters::operator=(const MediaParameters& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

MediaParameters::~MediaParameters() = default;

bool MediaParameters::operator==(const MediaParameters& other) const
{
    return *m_impl == *other.m_impl;
}

const wchar_t* MediaParameters::masterMobID() const
{
    return textOrNull(m_impl->masterMobID);
}

void MediaParameters::masterMobID(const wchar_t* id)
{
    // Checking comes first so that a malformed ID throws while the old one is still in place. Null
    // and empty text pass, and null clears the ID.
    checkMobID(id);
    m_impl->masterMobID = copyOf(id);
}

const wchar_t* MediaParameters::physicalSourceMobID() const
{
    return textOrNull(m_impl->physicalSourceMobID);
}

void MediaParameters::physicalSourceMobID(const wchar_t* id)
{
    checkMobID(id);
    m_impl->physicalSourceMobID = copyOf(id);
}

const wchar_t* MediaParameters::tapeName() const
{
    return textOrNull(m_impl->tapeName);
}

void MediaParameters::tapeName(const wchar_t* name)
{
    m_impl->tapeName = copyOf(name);
}

const MediaParameters::PhysicalSourceMobDescriptorType* MediaParameters::physicalSourceMobDescriptorType() const
{
    return valueOrNull(m_impl->descriptorType);
}

void MediaParameters::physicalSourceMobDescriptorType(PhysicalSourceMobDescriptorType type)
{
    m_impl->descriptorType = type;
}

// Needed because the setter takes a plain value and, unlike the text setters, has no null with
// which to clear it.
void MediaParameters::resetPhysicalSourceMobDescriptorType()
{
    m_impl->descriptorType.reset();
}

const Core::Int64* MediaParameters::physicalSourceMobTimecodeTrackStartPosition() const
{
    return valueOrNull(m_impl->timecodeStartPosition);
}

void MediaParameters::physicalSourceMobTimecodeTrackStartPosition(Core::Int64 position)
{
    m_impl->timecodeStartPosition = position;
}

void MediaParameters::resetPhysicalSourceMobTimecodeTrackStartPosition()
{
    m_impl->timecodeStartPosition.reset();
}

Core::UInt64 MediaParameters::headFrameOffset() const
{
    return m_impl->headFrameOffset;
}

void MediaParameters::headFrameOffset(Core::UInt64 offset)
{
    m_impl->headFrameOffset = offset;
}

} // namespace Vantrel
