#pragma once

#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"
#include "Core/Rates.h"

#include <cstdint>
#include <memory>

namespace Vantrel::Processors {

/// The JPEG bytes of one image, which the compressor allocates and the owner frees with `release`.
struct TJBufferHolder {
    unsigned char* m_buffer = nullptr;
    unsigned long m_size = 0;

    TJBufferHolder() = default;
    TJBufferHolder(const TJBufferHolder&) = delete;
    TJBufferHolder& operator=(const TJBufferHolder&) = delete;
    ~TJBufferHolder() { release(); }
    void release();
};

/// Compresses raw frames of the head-frame format to JPEG. Each call uses a compressor of its own.
class ITJCompressFunction {
public:
    virtual ~ITJCompressFunction() = default;

    /// 0 on success, -1 when the compressor refused the picture (its error text tells why). Throws `InvalidFormat`
    /// for a frame that does not fit the format.
    virtual int compress(const std::uint8_t* data, std::uint64_t size, TJBufferHolder& output, int quality,
                         int flags) const = 0;
};

/// The way from a picture track to its head frame: the transforms, and the compression of their result.
struct HeadframeCreationRoutine {
    std::shared_ptr<ChainProcessing::PictureProcessingStrategy> strategy; ///< Null when none was found.
    std::shared_ptr<ITJCompressFunction> compressFunction;
};

/// The head frame is this wide; its height keeps the display aspect ratio.
constexpr std::uint32_t headFrameWidth = 400;

/// The display aspect ratio, or what the raster suggests when the track has none.
Rational32 headframeAspectRatio(const PictureTrackInfo& track);

/// The lines of a head frame of that aspect ratio.
std::uint32_t headFrameHeight(const Rational32& aspectRatio);

/// Throws `InvalidFormat` for a track without an aspect ratio or with an unknown frame layout.
HeadframeCreationRoutine createHeadframeCreationRoutine(const PictureTrackInfo& source);

/// The last error text of the JPEG compressor.
const char* jpegErrorText();

} // namespace Vantrel::Processors
