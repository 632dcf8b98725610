/*
 * Passes the calls of a public manager interface on to one implementation object, so that managers
 * with different interfaces share the same run. A concrete manager hands over its own subclass of
 * that object on construction and adds the operations that its interface has beyond these.
 */
#pragma once

#include "ChainProcessing/Managers/BaseProcessingChainManagerImpl.h"
#include "Core/VantrelObjectHelper.h"

namespace Vantrel::ChainProcessing {

/// Gives a manager's public `Interface` the operations of `ChainManagerCommon`.
template <class Interface>
class ChainManagerFacade : public Interface, public VantrelObjectHelper {
public:
    void setEventNotifier(IEventNotifier* eventNotifier, Core::Int64 hangDetectionInterval,
                          Core::Int64 progressNotifyInterval) override
    {
        m_impl->setEventNotifier(eventNotifier, hangDetectionInterval, progressNotifyInterval);
    }

    void abort() override { m_impl->abort(); }
    const IEssenceInfo* sourceEssenceInfo() const override { return m_impl->sourceEssenceInfo(); }
    Core::SharedPtr<const ProgressItem> currentProgress() const override { return m_impl->currentProgress(); }
    void setMemoryProfileMode(MemoryProfileMode mode) override { m_impl->setMemoryProfileMode(mode); }
    MemoryProfileMode memoryProfileMode() const override { return m_impl->memoryProfileMode(); }

protected:
    ChainManagerFacade(const wchar_t* name, std::unique_ptr<BaseProcessingChainManagerImpl> impl)
        : VantrelObjectHelper(name), m_impl(std::move(impl))
    {
    }

    // Set once and never replaced. The calls above dereference it unchecked, so it must not be
    // null; it is deleted through the base class, whose destructor is virtual.
    const std::unique_ptr<BaseProcessingChainManagerImpl> m_impl;
};

} // namespace Vantrel::ChainProcessing
