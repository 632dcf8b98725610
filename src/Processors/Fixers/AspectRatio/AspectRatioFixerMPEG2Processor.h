#pragma once

#include "Processors/Fixers/AspectRatio/AspectRatioFixerProcessor.h"

#include <optional>

namespace Vantrel::Processors {

/// Sets aspect_ratio_information in the sequence headers of MPEG-2 frames; a subclass says which of them count.
/// A header that the end of the frame cuts short throws `InvalidFormat`.
class AspectRatioFixerMPEG2Processor : public AspectRatioFixerProcessor {
public:
    using AspectRatioFixerProcessor::AspectRatioFixerProcessor;

protected:
    /// Whether the search of a frame ends at a picture header.
    virtual bool skipWhenPictureHeaderIsFound() const = 0;

    /// How many bytes after the start of a sequence header the search goes on; nothing if it ends there.
    /// `header` reaches to the end of the frame.
    virtual std::optional<std::size_t> bytesToSkip(std::span<const std::uint8_t> header) const = 0;

private:
    bool fixRequired(std::span<const std::uint8_t> frame) final;
    bool applyFix(std::span<std::uint8_t> frame) final;

    /// Calls `onWrong(offsetOfHeader)` for each sequence header that states another ratio.
    template <class Action>
    bool checkOrFix(std::span<const std::uint8_t> frame, Action onWrong) const;
    bool checkHeaderRequiresFixing(std::span<const std::uint8_t> header) const;
    std::uint8_t wantedAspectCode() const;

    std::uint64_t m_frameCount = 0;
};

/// For D-10, whose units may hold several frames: every sequence header, leaping over most of the frame after each.
class AspectRatioFixerIMXProcessor final : public AspectRatioFixerMPEG2Processor {
public:
    AspectRatioFixerIMXProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                 const UpstreamControls& controls, OperationMode mode,
                                 const PictureTrackInfo_const_ptr& track);

private:
    bool skipWhenPictureHeaderIsFound() const override { return false; }
    std::optional<std::size_t> bytesToSkip(std::span<const std::uint8_t> header) const override;
};

/// For long-GOP streams: the sequence header ahead of the frame's picture, if it has one.
class AspectRatioFixerXDCAMProcessor final : public AspectRatioFixerMPEG2Processor {
public:
    AspectRatioFixerXDCAMProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                   const UpstreamControls& controls, OperationMode mode,
                                   const PictureTrackInfo_const_ptr& track);

private:
    bool skipWhenPictureHeaderIsFound() const override { return true; }
    std::optional<std::size_t> bytesToSkip(std::span<const std::uint8_t>) const override { return std::nullopt; }
};

} // namespace Vantrel::Processors
