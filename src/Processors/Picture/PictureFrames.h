#pragma once

#include "DataIO/ElementUnit.h"
#include "Model/Forward.h"
#include "Processors/SingleTrackPushInput.h"
#include "Processors/SingleTrackPushOutput.h"

#include <cstdint>
#include <functional>

// What the picture transforms share: their frames, and the descriptions of their outputs.

namespace Vantrel::Processors {

/// A new 16-byte-aligned block of exactly `size` bytes, whole in one slice; an empty slice when the memory cannot be
/// had, for the caller to report.
DataIO::Slice allocateFrame(std::uint64_t size);

/// The bytes of one picture as the raster converter lays it out. Throws `InvalidFormat`, naming the processor and the
/// `side` ("source" or "target"), for a format that it cannot lay out.
std::uint32_t rasterFrameSize(const PictureTrackInfo_const_ptr& track, const wchar_t* processorName,
                              const wchar_t* side);

/// Throws `InvalidValue` for a `PictureTrackInfo` cast that found another kind of track.
PictureTrackInfo_const_ptr expectPicture(const EssenceTrackInfo_const_ptr& track, const wchar_t* processorName);

/// Announces, after a refresh of the input, the output that the processor derives from the new input.
class DerivingRefreshListener final : public SingleTrackRefreshListener {
public:
    using Derive = std::function<PictureTrackInfo_ptr(const PictureTrackInfo_const_ptr& input)>;

    /// `processorName` is a literal.
    DerivingRefreshListener(SingleTrackPushOutput& output, const wchar_t* processorName, Derive derive)
        : SingleTrackRefreshListener(output), m_processorName(processorName), m_derive(std::move(derive))
    {
    }

    void notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr trackInfo) override;

private:
    const wchar_t* const m_processorName;
    const Derive m_derive;
};

/// The parts of a processor that passes its units on untouched and describes them otherwise, also after a refresh.
struct RelabellingPassage {
    RelabellingPassage(const std::wstring& name, const PictureTrackInfo_const_ptr& source, const wchar_t* processorName,
                       const DerivingRefreshListener::Derive& relabel);

    SingleTrackPushOutput m_pushOutput;
    DerivingRefreshListener m_refreshListener;
    SingleTrackPushInput m_pushInput;
};

} // namespace Vantrel::Processors
