#pragma once

#include "Processors/IPictureTransformFactory.h"

#include <list>
#include <string>

namespace Vantrel::Processors {

using PictureCapabilities = std::list<PictureTrackInfo_ptr>;

/// What the factories of the uncompressed picture transforms have in common. They hold no state, propose no
/// sources, and make processors that follow a seek.
class PictureTransformFactory : public ChainProcessing::IPictureTransformFactory {
public:
    PictureCapabilities sourceCapabilities(const PictureTrackInfo&) const final { return {}; }
    /// Logs the creation first, so the line is there also when the processor refuses the formats.
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const final;
    bool canRefresh() const final { return true; }

protected:
    /// The names of the two classes, as literals.
    PictureTransformFactory(const wchar_t* factoryName, const wchar_t* processorName)
        : m_factoryName(factoryName), m_processorName(processorName)
    {
    }

    /// `name` is the processor's whole name.
    virtual Processor_ptr create(const MediaSessionInternal& session, const std::wstring& name,
                                 const UpstreamControls& controls, PictureTrackInfo_const_ptr source,
                                 PictureTrackInfo_const_ptr target) const = 0;

private:
    const wchar_t* m_factoryName;
    const wchar_t* m_processorName;
};

} // namespace Vantrel::Processors
