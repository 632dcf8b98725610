#pragma once

#include "Descriptions/PAMInfo.h"
#include "Model/Forward.h"

#include <Vantrel/IEssenceInfo.h>
#include <Vantrel/QVBufferHolder.h>

namespace Vantrel {

/// The essence information of a finished asset information, which it shares and never changes.
class EssenceInfo final : public IEssenceInfo {
public:
    explicit EssenceInfo(AssetInfo_const_ptr assetInfo);
    EssenceInfo(const EssenceInfo&) = delete;
    EssenceInfo& operator=(const EssenceInfo&) = delete;

    void essenceInfoXML(const unsigned char*& data, std::size_t& size) const override;
    IPAMInfo* pamInfo() const override { return &m_pamInfo; }

private:
    AssetInfo_const_ptr m_assetInfo;
    mutable PAMInfo m_pamInfo;
    mutable DataIO::QVBufferHolder m_document;
};

} // namespace Vantrel
