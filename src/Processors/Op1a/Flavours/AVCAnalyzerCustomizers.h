#pragma once

#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizer.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Writing/CreatorListeners.h"

namespace Vantrel::Processors::Op1a {

/// An AVC-Intra or XAVC-Intra picture analyser whose descriptor follows the target track. `cdciDescriptor` chooses a
/// CDCI descriptor with an AVC sub-descriptor over an MPEG-2 video descriptor.
class DefaultAVCAnalyzerCustomizer
    : public PictureAnalyzerCustomizer<MXF::SDK::GenericContainer::MPEG::AVC::AVCEssenceAnalyzer> {
public:
    static constexpr std::uint8_t streamID = 0xE0;

    DefaultAVCAnalyzerCustomizer(MXF::SDK::DataIO::SliceSource_ptr source, PictureTrackInfo_const_ptr track,
                                 const ConstraintFlags& flags, bool cdciDescriptor)
        : PictureAnalyzerCustomizer(std::move(source), std::move(track), flags, streamID, cdciDescriptor)
    {
    }

    bool containsTemporalDependencies() const override { return m_containsTemporalDependencies; }
    void containsTemporalDependencies(bool contains) { m_containsTemporalDependencies = contains; }

protected:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override;

private:
    bool m_containsTemporalDependencies = true;
};

/// AVC-Intra as the ARD/ZDF HDF delivery wants it: fixed bit rates and 540 sampled lines to a field.
class AVCAnalyzerForARDZDFHDF final : public DefaultAVCAnalyzerCustomizer {
public:
    using DefaultAVCAnalyzerCustomizer::DefaultAVCAnalyzerCustomizer;

protected:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override;
};

/// XAVC Intra 4K as Sony's decks read it. The descriptor is customised each time that the metadata is written, so
/// its `aspectRatio` is decided beforehand, once a track, by `aspectRatioOf`.
class AVCAnalyzerForSonyXAVCIntra4K final : public DefaultAVCAnalyzerCustomizer {
public:
    AVCAnalyzerForSonyXAVCIntra4K(MXF::SDK::DataIO::SliceSource_ptr source, PictureTrackInfo_const_ptr track,
                                  const ConstraintFlags& flags,
                                  std::optional<MXF::SDK::Templates::Rational32> aspectRatio)
        : DefaultAVCAnalyzerCustomizer(std::move(source), std::move(track), flags, /*cdciDescriptor=*/true),
          m_aspectRatio(aspectRatio)
    {
    }

    /// For a picture of an XAVC 4K raster, the track's aspect ratio, or the raster's where the track has none, which
    /// is warned of; for other pictures none. Throws `InvalidValue` for a ratio that the raster does not allow.
    static std::optional<MXF::SDK::Templates::Rational32> aspectRatioOf(const PictureTrackInfo& track);

protected:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override;

private:
    const std::optional<MXF::SDK::Templates::Rational32> m_aspectRatio;
};

/// Has every partition's Preface announce the random index pack that ARD/ZDF HDF files end with.
class ARDZDFHDFPrefaceAdjustmentListener final : public MXF::SDK::MXFIO::PartitionMetadataSerializationListener {
public:
    void beforeSerialization(std::uint64_t position, MXF::SDK::Packs::PartitionPack::PartitionKind kind,
                             MXF::SDK::Metadata::PartitionMetadata& metadata) override;
};

} // namespace Vantrel::Processors::Op1a
