/*
 * Keeps the description of a clip in a private structure that each object owns alone, and turns
 * the path into a file URL on construction if the feature for uniform locators is active.
 */
#include <Vantrel/ClipInfo.h>

#include "Kiv/Utilities/PathUtils.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/QVPathUtils.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/TimeCode.h"

#include <string>

namespace Vantrel {

namespace {

using MXF::SDK::Templates::Rational;
using MXF::SDK::Utils::TimeCode;

std::wstring locatorOf(const wchar_t* path)
{
    const bool wantsURL = Utilities::isFeatureActive(Utilities::Features::UNIFORM_MEDIA_LOCATORS);
    // A path that is a URL already stays as it is, so it is not encoded a second time.
    if (wantsURL && !Kiv::Utilities::PathUtils::isURL(path))
        return Utilities::QVPathUtils::encodeFileURL(path);
    return path;
}

} // namespace

struct ClipInfo::Impl {
    std::wstring aafPath;
    std::wstring clipName;
    std::wstring masterMobId;
    Core::Int64 duration;
    Rational<int> editRate;
    TimeCode startOfMedia;
};

// The three strings must not be null, since each is copied into a string of its own.
ClipInfo::ClipInfo(const wchar_t* aafPath, const wchar_t* clipName, const wchar_t* masterMobId, Core::Int64 duration,
                   const Rational<int>& editRate, const TimeCode& startOfMedia)
    : m_impl(std::make_unique<Impl>(locatorOf(aafPath), clipName, masterMobId, duration, editRate, startOfMedia))
{
}

ClipInfo::ClipInfo(const ClipInfo& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

// Assigns into the existing structure, so references from editRate and startOfMedia stay valid and
// show the new values.
ClipInfo& ClipInfo::operator=(const ClipInfo& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

ClipInfo::~ClipInfo() = default;

// Points into the object's own string, so it is good only until the object is assigned to or
// destroyed.
const wchar_t* ClipInfo::aafPath() const
{
    return m_impl->aafPath.c_str();
}

const wchar_t* ClipInfo::clipName() const
{
    return m_impl->clipName.c_str();
}

const wchar_t* ClipInfo::masterMobId() const
{
    return m_impl->masterMobId.c_str();
}

Core::Int64 ClipInfo::duration() const
{
    return m_impl->duration;
}

const Rational<int>& ClipInfo::editRate() const
{
    return m_impl->editRate;
}

const TimeCode& ClipInfo::startOfMedia() const
{
    return m_impl->startOfMedia;
}

} // namespace Vantrel
