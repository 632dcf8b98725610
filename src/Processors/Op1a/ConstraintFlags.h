#pragma once

namespace Vantrel::Processors::Op1a {

/// The delivery rules that a target's container constraints have switched on.
struct ConstraintFlags {
    bool m_ardZdfHdf = false;
    bool m_ardZdfSdf = false;
    bool m_imfTrackFile = false;
    bool m_smpteRdd9 = false;
    bool m_sonyXdcam = false;
    bool m_closedMetadata = false;
    bool m_encodePhysicalSource = false;
    bool m_requestCbeWrapping = false;
};

} // namespace Vantrel::Processors::Op1a
