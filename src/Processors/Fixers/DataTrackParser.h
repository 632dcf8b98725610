#pragma once

#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Sees to it that every unit of an ANC or VBI track is one well-formed ST 436 frame. It takes off a KLV key and
/// length that came along with the payload, and puts an empty frame in the place of a unit that is none. Either
/// change of what the host gave, and bytes left out after a frame, is told in the job's warnings.
class DataTrackParser final : public SingleTrackProcessor {
public:
    DataTrackParser(const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls& controls,
                    const DataTrackInfo_const_ptr& track);

private:
    void write(DataIO::ElementUnit&& unit) override;
    DataIO::Chain processData(DataIO::ElementUnit&& unit);

    const Rational32 m_editRate;
    const std::uint32_t m_trackID;
    std::uint64_t m_units = 0; ///< Written so far.
    bool m_invalidPacketLogged = false;
    bool m_bytesLeftOutTold = false;
};

} // namespace Vantrel::Processors
