#pragma once

#include <cstdint>

namespace Vantrel {

/// What the files of a `FileBasedAsset` hold.
enum class AssetKind : std::int32_t {
    UNKNOWN_MEDIA_ASSET = 0,
    ZUVO_MASTER_CLIP_MEDIA_ASSET = 1,         ///< OP-Atom MXF files described by an AAF.
    SINGLE_ITEM_MXF_MEDIA_ASSET = 2,          ///< A single-item OP1a MXF file.
    OZM_LINKED_MASTER_CLIP_MEDIA_ASSET = 3,   ///< A clip reached through the media-access plug-ins.
    OZMFI_LINKED_MASTER_CLIP_MEDIA_ASSET = 4, ///< A clip of the plug-ins' file-import variant.
    SIMPLE_SEQUENCE_AAF_MEDIA_ASSET = 5,      ///< A simple-sequence AAF composition.
    WAVE_MEDIA_ASSET = 6,
    IMF_MEDIA_ASSET = 7,
};

} // namespace Vantrel
