#pragma once

#include "Core/Rates.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Op1a/Forward.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Vantrel::Op1a::Extraction {

/// What the steps of one extraction share.
struct Context {
    Op1aReadingObjectsContainer& container;
    const bool check;
    const Structural::Preface& preface;
    const Structural::MaterialPackage& materialPackage;
    AssetInfo& assetInfo;

    /// Known once the tracks have been described.
    std::set<Structural::SourcePackage*> topLevelSourcePackages = {};
    /// By material track ID: where its file package's track starts in the package below, in seconds.
    std::map<std::uint32_t, Rational64> materialTrackStartTimes = {};
};

/// An absent property leaves the field as it is.
template <class Field, class Value>
void copyIfPresent(Field& field, const std::optional<Value>& property)
{
    if (property)
        field = *property;
}

/// The container that a descriptor names, as a refusal gives it after "its" or "the": its label, and whether it
/// stands for the legacy container of AAF that the descriptor names.
std::wstring containerNamedBy(const Structural::FileDescriptor& descriptor);

/// How an atom of sound is read, which a refusal of one given as an OP1a file tells after its reason.
inline constexpr const wchar_t* atomOfSoundIsReadAsAClip = L"such an atom is read as an OP-Atom clip, with its clip's "
                                                           L"AAF or without, as an input of the kind "
                                                           L"ZUVO_MASTER_CLIP_MEDIA_ASSET.";

/// Throws `InvalidFormat` with the message for a descriptor of another class.
template <class Descriptor, class Given>
const Descriptor& expect(const Given& given, const wchar_t* message)
{
    const auto* descriptor = dynamic_cast<const Descriptor*>(&given);
    KIV_ENFORCE(descriptor != nullptr, InvalidFormat, message);
    return *descriptor;
}

} // namespace Vantrel::Op1a::Extraction
