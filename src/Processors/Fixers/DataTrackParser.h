#pragma once

#include "Processors/SingleTrackProcessor.h"

namespace Vantrel::Processors {

/// Sees to it that every unit of an ANC or VBI track is one well-formed ST 436 frame. It takes off a KLV key and
/// length that came along with the payload, and puts an empty frame in the place of a unit that is none.
class DataTrackParser final : public SingleTrackProcessor {
public:
    DataTrackParser(const MediaSessionInternal& session, const std::wstring& name, const UpstreamControls& controls,
                    const DataTrackInfo_const_ptr& track);

private:
    void write(DataIO::ElementUnit&& unit) override;
    DataIO::Chain processData(DataIO::ElementUnit&& unit);

    const Rational32 m_editRate;
    bool m_invalidPacketLogged = false;
};

} // namespace Vantrel::Processors
