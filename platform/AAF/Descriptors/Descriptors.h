#pragma once

#include "platform/AAF/Types/Values.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Visitors.h"

#include <memory>
#include <optional>
#include <string>

/// The descriptors are those of the MXF layer, with its accessors: `d.storedWidth()` is an optional,
/// `d.storedWidth(1920)` sets and `d.storedWidth(std::nullopt)` clears. A visitor is run by `visitor.dispatch(d)`.
namespace Moravel14::Zuvo::Generic::Descriptors {

namespace Structural = MXF::SDK::Metadata::Structural;
namespace Visitors = Structural::Visitors;

using Structural::FileDescriptor, Structural::GenericDescriptor, Structural::MultipleDescriptor;
using Structural::FilmDescriptor, Structural::ImportDescriptor, Structural::PhysicalDescriptor,
    Structural::TapeDescriptor;

using Structural::GenericPictureEssenceDescriptor;
using CDCIDescriptor = Structural::CDCIEssenceDescriptor;
using MPEGVideoDescriptor = Structural::MPEG2VideoDescriptor;
using RGBADescriptor = Structural::RGBAEssenceDescriptor;
using MXF::SDK::Types::RGBALayout;

using Structural::AES3AudioEssenceDescriptor, Structural::GenericSoundEssenceDescriptor,
    Structural::MPEGAudioDescriptor;
using WaveAudioEssenceDescriptor = Structural::WAVEAudioEssenceDescriptor;

using Structural::GenericDataEssenceDescriptor;
using ANCDataEssenceDescriptor = Structural::ANCPacketsDescriptor;
using VBIDataEssenceDescriptor = Structural::VBIDataDescriptor;

using Structural::AudioChannelLabelSubDescriptor, Structural::AVCSubDescriptor, Structural::MCALabelSubDescriptor;
using Structural::GroupOfSoundfieldGroupsLabelSubDescriptor, Structural::SoundfieldGroupLabelSubDescriptor;

using MXF::SDK::GenericContainer::RP224UniversalLabels::legacyEssenceContainer;

/// The container definition by which a file's descriptor says that its essence lies in the AAF file itself, in an
/// EssenceData object, rather than in a file of its own (AUID 4313b571-d8ba-11d2-809b-006008143e6f).
inline constexpr MXF::SDK::Types::UniversalLabel essenceInTheAAF = "809b0060.08143e6f.4313b571.d8ba11d2"_ul;

/// A descriptor that belongs to no file; the pointer owns it with its locators and sub-descriptors.
template <class Descriptor>
std::shared_ptr<Descriptor> create()
{
    auto metadata = std::make_shared<MXF::SDK::Metadata::PartitionMetadata>();
    return {metadata, &metadata->create<Descriptor>()};
}

template <class Descriptor>
std::shared_ptr<Descriptor> clone(const Descriptor& original)
{
    auto metadata = std::make_shared<MXF::SDK::Metadata::PartitionMetadata>();
    return {metadata, &metadata->copyOf(original)};
}

/// Appends an empty sub-descriptor, for the caller to fill.
template <class SubDescriptor>
SubDescriptor& addSubDescriptor(GenericDescriptor& descriptor)
{
    auto& added = descriptor.owner().create<SubDescriptor>();
    descriptor.linkedSubDescriptors.append(added);
    return added;
}

/// Null if there is none of that class.
template <class SubDescriptor>
SubDescriptor* firstSubDescriptor(const GenericDescriptor& descriptor)
{
    const auto found = descriptor.linkedSubDescriptors.ofClass<SubDescriptor>();
    return found.empty() ? nullptr : found.front();
}

/// The URL of one of the network locators; nothing beyond the last.
std::optional<std::wstring> locatorAt(const GenericDescriptor& descriptor, std::size_t index);
void addLocator(GenericDescriptor& descriptor, const std::wstring& url);

} // namespace Moravel14::Zuvo::Generic::Descriptors
