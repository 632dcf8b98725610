#pragma once

#include "Core/VantrelObjectHelper.h"
#include "Handlers/ColorRec.h"
#include "Model/PixelFormat.h"
#include "Processors/Picture/PictureTransformFactory.h"
#include "Processors/PushPushProcessor.h"

#include <map>
#include <memory>
#include <vector>

namespace Vantrel::Processors {

/// Converts uncompressed pictures between Rec. 601 and Rec. 709 YUV 4:2:2 and Rec. 709 RGB layouts, frame by frame,
/// with the image library. Stored size and component type never change. Passive: each frame is converted inside the
/// write that brings it.
///
/// A refresh announces the output that the new input gives; frames are still measured and converted as the formats
/// of construction say.
class ColorspaceConversionProcessor final : public PushPushProcessor, public VantrelObjectHelper {
public:
    ColorspaceConversionProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                  const UpstreamControls& controls, const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                  const PictureTrackInfo_const_ptr& targetTrackInfoTemplate);
    ~ColorspaceConversionProcessor() override;

    static bool canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target);

    using PushPushProcessor::pushInput;
    using PushPushProcessor::pushOutput;
    PushInput& pushInput() override;
    PushOutput& pushOutput() override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Gives an RGB template without colour primaries those of its recommendation. Throws `NotImplemented` for a
/// template whose recommendation has none.
void applyColorPrimariesToTargetRGB(PictureTrackInfo& target, const PictureTrackInfo& targetTemplate);

/// The source in the template's pixel format and colours.
PictureTrackInfo_ptr setupTargetTrackInfo(const PictureTrackInfo_const_ptr& source,
                                          const PictureTrackInfo_const_ptr& targetTemplate);

/// Offers the other recommendation and colour model, from a table of sources.
class ColorspaceConversionProcessorFactory final : public PictureTransformFactory {
public:
    ColorspaceConversionProcessorFactory();

    IPictureTransformFactory* clone() const override { return new ColorspaceConversionProcessorFactory(*this); }
    PictureCapabilities targetCapabilities(const PictureTrackInfo& source, const PictureTrackInfo* goal) const override;

private:
    struct SourceColorspaceFormat {
        ColorModel model;
        ColorRec rec;

        friend auto operator<=>(const SourceColorspaceFormat&, const SourceColorspaceFormat&) = default;
    };

    struct TargetImageFormat {
        ColorModel model;
        ColorRec rec;
        ComponentOrder order;
    };

    ColorspaceConversionProcessorFactory(const ColorspaceConversionProcessorFactory&) = default;

    const std::vector<TargetImageFormat>& queryTargetCaps(const SourceColorspaceFormat& source) const;
    Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                         const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                         PictureTrackInfo_const_ptr target) const override;

    std::map<SourceColorspaceFormat, std::vector<TargetImageFormat>> m_caps;
};

} // namespace Vantrel::Processors
