#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/Types.h>

#include <concepts>
#include <memory>

namespace MXF::SDK::Templates {
template <std::signed_integral T>
class Rational;
}

namespace MXF::SDK::Utils {
class TimeCode;
}

namespace Vantrel {

/// One clip of a scanned volume. A host without the MXF layer's types finds the edit rate and the start timecode in
/// the volume's document.
class VANTREL_API ClipInfo {
public:
    /// While the feature UNIFORM_MEDIA_LOCATORS is active, an `aafPath` that is no URL becomes a file URL.
    ClipInfo(const wchar_t* aafPath, const wchar_t* clipName, const wchar_t* masterMobId, Core::Int64 duration,
             const MXF::SDK::Templates::Rational<int>& editRate, const MXF::SDK::Utils::TimeCode& startOfMedia);
    ClipInfo(const ClipInfo& other);
    ClipInfo& operator=(const ClipInfo& other);
    ~ClipInfo();

    /// The AAF file that describes the clip.
    const wchar_t* aafPath() const;
    const wchar_t* clipName() const;
    const wchar_t* masterMobId() const;
    /// In edit units.
    Core::Int64 duration() const;
    const MXF::SDK::Templates::Rational<int>& editRate() const;
    const MXF::SDK::Utils::TimeCode& startOfMedia() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel
