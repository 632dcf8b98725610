#pragma once

#include "Handlers/JobInput.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "PresetsAndOverrides/ContainerTemplate.h"
#include "PresetsAndOverrides/DeviceType.h"
#include "PresetsAndOverrides/Forward.h"
#include "platform/MXF/Types/TimeCode.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The two documents that a host can attach to a job: what the target must become, and what to believe of the source.
// A value that the document does not give is absent; it never has a default.

namespace Vantrel::PresetsAndOverrides {

/// What concerns the media as a whole.
struct ContainerParameters {
    bool empty() const { return !m_startOfMedia && !m_duration && !m_materialName; }

    std::optional<MXF::SDK::Utils::TimeCode> m_startOfMedia;
    std::optional<std::uint64_t> m_duration; ///< In edit units.
    std::optional<std::wstring> m_materialName;
};

/// Positions in an asset's track list, counted from zero across all kinds of track.
using ModificationScope = std::vector<std::uint32_t>;

/// Changes to tracks of one kind. The kinds are told apart by `dynamic_cast`.
struct TrackInfoModifier {
    virtual ~TrackInfoModifier() = default;

    /// Absent: every track of the kind. Empty: none.
    std::optional<ModificationScope> m_modificationScope;
    /// In bytes. A target is padded to it, which allows a constant-size index.
    std::optional<std::uint32_t> m_boundedEditUnitSize;
};

/// Changes to picture tracks.
struct PictureTrackInfoModifier final : TrackInfoModifier {
    std::optional<PictureTrackInfo::PictureEssenceEncoding> m_pictureEssenceEncoding;
    std::optional<std::uint8_t> m_activeFormatDescriptor;
    // The three colour labels are for overrides only.
    std::optional<MXF::SDK::Types::UniversalLabel> m_transferCharacteristic;
    std::optional<MXF::SDK::Types::UniversalLabel> m_codingEquations;
    std::optional<MXF::SDK::Types::UniversalLabel> m_colorPrimaries;
    std::optional<MXF::SDK::Templates::Rational<int>> m_imageAspectRatio;
    std::optional<std::uint32_t> m_minRefLevel; ///< The black level of CDCI, the component minimum of RGBA.
    std::optional<std::uint32_t> m_maxRefLevel; ///< The white level of CDCI, the component maximum of RGBA.
    std::optional<std::uint32_t> m_colorRange;  ///< CDCI only.
    std::optional<std::uint32_t> m_alphaMinRef; ///< RGBA only.
    std::optional<std::uint32_t> m_alphaMaxRef; ///< RGBA only.
    std::optional<std::uint8_t> m_colorSiting;  ///< CDCI only.
};

/// Changes to sound tracks.
struct SoundTrackInfoModifier final : TrackInfoModifier {
    std::optional<SoundTrackInfo::SoundEssenceEncoding> m_soundEssenceEncoding;
    std::optional<SoundTrackInfo::SoundEssenceWrapping> m_soundEssenceWrapping;
    std::optional<std::uint32_t> m_quantizationBits;
    std::optional<std::int8_t> m_audioRefLevel; ///< The dBm that correspond to 0 VU.
};

/// Changes to data tracks.
struct DataTrackInfoModifier final : TrackInfoModifier {};

using TrackInfoModifier_ptr = std::shared_ptr<TrackInfoModifier>;

/// What concerns single tracks.
struct TrackParameters {
    /// In the order in which they apply; several may match one track.
    std::vector<TrackInfoModifier_ptr> m_trackInfoModifiers;
};

/// A demand on the target's container. The kinds are told apart by `dynamic_cast`.
struct ContainerConstraint {
    virtual ~ContainerConstraint() = default;
};

/// The target follows a named set of rules.
struct ContainerConstraintTemplate final : ContainerConstraint {
    ContainerTemplate m_template{};
};

/// The target has exactly these sound tracks: silence is added, or whole source elements are dropped.
struct TargetAudioChannelStructure final : ContainerConstraint {
    std::uint32_t m_numberOfAudioTracks = 0;
    std::uint32_t m_channelsPerAudioTrack = 0;
};

/// Identifiers that the host chooses for a single-item MXF target.
struct SingleItemMXFCustomizer final : ContainerConstraint {
    MXF::SDK::Types::UMID32 m_topLevelFilePackageUID{};
};

using ContainerConstraint_ptr = std::shared_ptr<ContainerConstraint>;
using ContainerConstraints = std::vector<ContainerConstraint_ptr>;

/// The device that receives the target.
struct TargetDeviceParameters {
    DeviceType m_deviceType{};
};

/// What the target must become.
struct TargetPresets {
    ContainerParameters m_containerParameters;
    TrackParameters m_trackParameters;
    ContainerConstraints m_containerConstraints;
    std::optional<TargetDeviceParameters> m_targetDeviceParameters;
};

/// Metadata that is read as if the source carried it.
struct SourceOverrides final : ISourceOverrides {
    /// `Utilities::updateAssetInfoWithSourceOverrides`, with every change logged.
    void applyTo(AssetInfo& assetInfo) const override;

    TrackParameters m_trackParameters;
    ContainerParameters m_containerParameters;
};

} // namespace Vantrel::PresetsAndOverrides
