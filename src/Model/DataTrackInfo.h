/*
 * Describes a data-essence track by adding an encoding family and an encoding to the state that
 * essence tracks share. Both enumerations fix their numeric values in 32 bits. The table
 * declarations at the end connect those values with text.
 */
#pragma once

#include "Model/EssenceTrackInfo.h"

#include <cstdint>

namespace Vantrel {

/// A track of data essence, such as ancillary packets or vertical-blanking lines.
class DataTrackInfo final : public EssenceTrackInfo {
public:
    enum DataEssenceEncodingFamily : std::int32_t {
        ASSETINFO_DATAESSENCEENCODINGFAMILY_ABSTRACT = 0,
        ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC = 1,
        ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI = 2,
        ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN = 3,
    };

    enum DataEssenceEncoding : std::int32_t {
        ASSETINFO_DATAESSENCEENCODING_ABSTRACT = 0,
        ASSETINFO_DATAESSENCEENCODING_UNKNOWN = 1,
    };

    DataTrackInfo();

    void store(Kiv::ISerializer& serializer) const override;
    void load(const xercesc::DOMElement& element) override;

    DataTrackInfo_ptr clone() const;

    // The initialiser matters: a zero-initialised family would read as ABSTRACT (0), not UNKNOWN
    // (3).
    DataEssenceEncodingFamily m_dataEssenceEncodingFamily = ASSETINFO_DATAESSENCEENCODINGFAMILY_UNKNOWN;
    DataEssenceEncoding m_dataEssenceEncoding = ASSETINFO_DATAESSENCEENCODING_UNKNOWN;

private:
    // Narrows the base's return type, so code that clones through this class gets a DataTrackInfo
    // without a cast.
    DataTrackInfo* doClone() const override;
    bool equals(const TrackInfo& other) const override;
};

} // namespace Vantrel

// An explicit specialisation must be declared before a use that would instantiate the general
// template, so code converting these enumerations should include this header.
template <>
const Kiv::Basic::EnumTable<Vantrel::DataTrackInfo::DataEssenceEncodingFamily>
    Kiv::Basic::EnumToStringMap<Vantrel::DataTrackInfo::DataEssenceEncodingFamily>::s_instance;

template <>
const Kiv::Basic::EnumTable<Vantrel::DataTrackInfo::DataEssenceEncoding>
    Kiv::Basic::EnumToStringMap<Vantrel::DataTrackInfo::DataEssenceEncoding>::s_instance;
