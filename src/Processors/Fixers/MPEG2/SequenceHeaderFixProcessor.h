#pragma once

#include "Processors/SingleTrackProcessor.h"

#include <span>

namespace MXF::SDK::DataIO {
class SliceReader;
}

namespace Vantrel::Processors {

/// Corrects a field of the sequence header that stands ahead of the first slice of an MPEG-2 unit, and copies only
/// that header. Once it has met a header that is right, it trusts the stream and looks at no further unit.
/// A header that the end of the unit cuts short throws the MXF layer's `NotEnoughData`.
class SequenceHeaderFixProcessor : public SingleTrackProcessor {
protected:
    /// `sinkName`, a literal, serves the messages.
    SequenceHeaderFixProcessor(const MediaSessionInternal& session, const wchar_t* name,
                               const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track,
                               const Texts& texts, const wchar_t* sinkName);

    enum class Verdict { Right, Corrected, Unreadable };

    /// Is given a copy of the header. After an unreadable one the search goes on.
    virtual Verdict processSequenceHeader(std::span<std::uint8_t> header) = 0;
    /// Is told of the extensions that the search passes, with the reader at their start code.
    virtual void inspectExtension(MXF::SDK::DataIO::SliceReader& /*reader*/) const {}

    EssenceTrackInfo_const_ptr preValidateRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr oldTrackInfo,
                                                  EssenceTrackInfo_const_ptr newTrackInfo) override;
    /// Throws for an MPEG-2 track that a subclass cannot serve.
    virtual void validateTrack(const PictureTrackInfo& /*track*/) const {}

private:
    void write(DataIO::ElementUnit&& unit) final;
    void fixFirstSequenceHeader(DataIO::ElementUnit& unit);

    const wchar_t* const m_sinkName;
    bool m_passThrough = false;
};

} // namespace Vantrel::Processors
