/*
 * Names the model's information types without defining them and gives some of them shared-pointer
 * aliases, in a mutable and a const form. A shared_ptr to an incomplete type can be declared,
 * copied and passed on. Code that creates or dereferences an object must include the type's own
 * header.
 */
#pragma once

#include <memory>

// The information types by name only, for headers that just pass them on.

namespace Vantrel {

// Inheritance is not visible from these declarations, so converting a DataTrackInfo_ptr to a
// TrackInfo_ptr also needs the full definition.
class AssetInfo;
class CompoundTrackInfo;
class DataTrackInfo;
class EssenceTrackInfo;
class IPixelFormat;
class MultiChannelAudioInfo;
class PhysicalSourceTimecodeTrackInfo;
class PhysicalSourceTrackInfo;
class PictureTrackInfo;
class SoundTrackInfo;
class SourceInfo;
class TrackInfo;

using AssetInfo_ptr = std::shared_ptr<AssetInfo>;
using AssetInfo_const_ptr = std::shared_ptr<const AssetInfo>;
using CompoundTrackInfo_ptr = std::shared_ptr<CompoundTrackInfo>;
using CompoundTrackInfo_const_ptr = std::shared_ptr<const CompoundTrackInfo>;
using DataTrackInfo_ptr = std::shared_ptr<DataTrackInfo>;
using DataTrackInfo_const_ptr = std::shared_ptr<const DataTrackInfo>;
using EssenceTrackInfo_ptr = std::shared_ptr<EssenceTrackInfo>;
using EssenceTrackInfo_const_ptr = std::shared_ptr<const EssenceTrackInfo>;
using PictureTrackInfo_ptr = std::shared_ptr<PictureTrackInfo>;
using PictureTrackInfo_const_ptr = std::shared_ptr<const PictureTrackInfo>;
using SoundTrackInfo_ptr = std::shared_ptr<SoundTrackInfo>;
using SoundTrackInfo_const_ptr = std::shared_ptr<const SoundTrackInfo>;
using TrackInfo_ptr = std::shared_ptr<TrackInfo>;
using TrackInfo_const_ptr = std::shared_ptr<const TrackInfo>;

} // namespace Vantrel
