#pragma once

#include <Vantrel/Export.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Vantrel {
class PictureTrackInfo;
class SoundTrackInfo;
} // namespace Vantrel

namespace Vantrel::ChainProcessing {

/// Understands encoding labels such as "XDCAM-HD 50 - 1080i/25": a base, optionally followed by " - " and an
/// extension. docs/labels-and-presets.md lists the labels. Any thread may call; a null text counts as empty.
class EncodingFormatInterpreter {
public:
    EncodingFormatInterpreter() = delete;

    // Splitting and joining. Nothing is checked against the known labels.

    /// The base and the extension, split at the first separator.
    VANTREL_API static std::pair<std::wstring, std::optional<std::wstring>> parseLabel(const std::wstring& label);
    VANTREL_API static bool labelContainsExtension(const wchar_t* label);
    VANTREL_API static std::wstring labelBase(const wchar_t* label);
    VANTREL_API static std::wstring constructLabel(const std::wstring& base,
                                                   const std::optional<std::wstring>& extension);
    VANTREL_API static std::wstring constructLabel(const wchar_t* base, const wchar_t* rasterType,
                                                   const wchar_t* editRate);

    // Labels and tracks. For the library's own use: hosts call `IMediaAssetDescription::applyTemplates`.

    /// The track that an encoder makes of `source`; never null. A label without extension takes the source's raster,
    /// or the nearest one that its family has.
    static std::shared_ptr<PictureTrackInfo> computeTargetPictureTrackInfo(const PictureTrackInfo& source,
                                                                           const wchar_t* encodingLabel);
    /// For a label with an extension.
    static std::shared_ptr<PictureTrackInfo> computeTargetPictureTrackInfo(const wchar_t* encodingLabel);
    static std::shared_ptr<SoundTrackInfo> computeTargetSoundTrackInfo(const SoundTrackInfo& source,
                                                                       const wchar_t* encodingLabel);

    /// A label without extension; empty when the track's encoding has none.
    static std::wstring computeEncodingLabel(const PictureTrackInfo& track);
    static std::wstring computeEncodingLabel(const SoundTrackInfo& track);
};

} // namespace Vantrel::ChainProcessing
