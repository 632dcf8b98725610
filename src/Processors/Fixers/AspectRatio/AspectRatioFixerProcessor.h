#pragma once

#include "Processors/SingleTrackProcessor.h"

#include <span>

namespace Vantrel::Processors {

/// Makes the aspect ratio that compressed frames state agree with that of their track. A subclass knows where its
/// bitstream keeps it. Tracks that are neither 4:3 nor 16:9, and frames that are right, pass untouched.
class AspectRatioFixerProcessor : public SingleTrackProcessor {
public:
    enum OperationMode : std::int32_t {
        OPERATION_MODE_COPY = 0, ///< The bytes that came in stay as they are.
        OPERATION_MODE_IN_PLACE = 1,
    };

    AspectRatioFixerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                              const UpstreamControls& controls, OperationMode mode,
                              const PictureTrackInfo_const_ptr& track);

protected:
    /// Both throw for a malformed frame. `applyFix` tells whether it changed anything.
    virtual bool fixRequired(std::span<const std::uint8_t> frame) = 0;
    virtual bool applyFix(std::span<std::uint8_t> frame) = 0;

    /// 16:9, as against 4:3.
    bool isWidescreen() const { return m_aspectRatio == Core::RATIO_16_9; }

private:
    void write(DataIO::ElementUnit&& unit) final;
    DataIO::Slice fixed(DataIO::Slice frame);

    const OperationMode m_mode;
    const Rational32 m_aspectRatio;
    bool m_fixLogged = false;
};

} // namespace Vantrel::Processors
