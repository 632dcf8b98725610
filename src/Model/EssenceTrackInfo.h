#pragma once

#include "Model/TrackInfo.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"

#include <Vantrel/QVBufferHolder.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel {

/// What every track that carries essence has. All times are in seconds.
class EssenceTrackInfo : public TrackInfo {
public:
    ~EssenceTrackInfo() override;

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    EssenceTrackInfo_ptr clone() const { return EssenceTrackInfo_ptr(doClone()); }

    MXF::SDK::Templates::Rational<int> m_sampleRate{0, 1};
    /// The file that holds the track: always a path, though documents may carry it as a file URL.
    std::wstring m_mediaFile;
    /// The essence that lies before the zero position of the track's container.
    MXF::SDK::Templates::Rational<long long> m_essencePreCharge{0, 1};
    /// The essence that must be decoded before the start frame can be.
    std::optional<MXF::SDK::Templates::Rational<long long>> m_framePreCharge;
    /// The bytes of the largest edit unit; 0 when not determined.
    std::uint32_t m_boundedEditUnitSize = 0;
    std::optional<std::wstring> m_mediaContainer;
    std::optional<MXF::SDK::Types::UUID> m_mediaContainerGUID;
    /// The physical-source tracks whose material this track carries; several for interleaved sound.
    std::vector<std::uint32_t> m_physicalSourceTrackIDs;
    /// The top-level file package; all zero when there is none.
    MXF::SDK::Types::UMID32 m_packageUID{};
    MXF::SDK::Templates::Rational<long long> m_preFillerLength{0, 1};
    MXF::SDK::Templates::Rational<long long> m_postFillerLength{0, 1};
    /// The essence descriptor as RegXML text. Shared between copies; neither stored nor compared.
    DataIO::QVBufferHolder m_trackDescriptorRegXML;

protected:
    EssenceTrackInfo();
    EssenceTrackInfo(const EssenceTrackInfo& other);
    EssenceTrackInfo& operator=(const EssenceTrackInfo& other);

    EssenceTrackInfo* doClone() const override = 0;
    bool equals(const TrackInfo& other) const override;
};

} // namespace Vantrel
