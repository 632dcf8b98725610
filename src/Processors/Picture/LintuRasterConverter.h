#pragma once

#include "Model/Forward.h"

#include <cstdint>
#include <memory>

namespace Vantrel::Processors {

class LintuAdapter;

/// Converts one uncompressed picture into another raster (sizes, display window, frame layout, field order) and,
/// where the pixel-conversion library allows, another component type. Immutable once built, so any number of threads
/// may convert with one converter at once.
class LintuRasterConverter {
public:
    enum RenderMode : std::int32_t {
        FirstField = 0, ///< Only the lines of the target's first field.
        SecondField = 1,
        FullFrame = 2,
    };

    /// Values other than these three count as the best.
    enum RenderQuality : std::int32_t { Draft = 0, Good = 1, Best = 2 };

    /// Neither track is kept. Both must be uncompressed picture descriptions.
    LintuRasterConverter(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target);
    ~LintuRasterConverter();
    LintuRasterConverter(const LintuRasterConverter&) = delete;
    LintuRasterConverter& operator=(const LintuRasterConverter&) = delete;

    static bool canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target);
    /// The bytes of one picture; 0 when the library cannot lay the format out.
    static std::uint32_t bufferSize(const PictureTrackInfo_const_ptr& track);

    /// The target holds at least `bufferSize` of the target format. A field render leaves the other field's lines
    /// alone. Throws `IOError` or `OperationNotAllowed` when the library fails.
    void convert(const void* source, void* target, RenderMode mode, RenderQuality quality) const;

private:
    const std::unique_ptr<LintuAdapter> m_adapter;
};

} // namespace Vantrel::Processors
