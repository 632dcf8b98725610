#pragma once

#include "ChainProcessing/Injectors/IChainInjector.h"

#include <memory>

namespace Vantrel::ChainProcessing {

/// Makes a processor for one track.
class ISingleTrackProcessorFactory {
public:
    virtual ~ISingleTrackProcessorFactory() = default;

    virtual Processor_ptr createProcessor(const EssenceTrackInfo_const_ptr& track,
                                          const UpstreamControls& controls) = 0;
};

/// An extra processor that looks at one track. It may neither need a preload nor change the track's description.
class IChainInjectorExtension {
public:
    virtual ~IChainInjectorExtension() = default;

    /// Whether the processor can take the track, and if so at what cost.
    virtual bool inputSupported(const EssenceTrackInfo_const_ptr& track, int& complexity) const = 0;
    virtual ISingleTrackProcessorFactory& processorFactory() = 0;
};

/// An injector that places extensions among its own processors, where they cost least.
class IExtendableChainInjector : public virtual IChainInjector {
public:
    virtual bool extensionSupported(const IChainInjectorExtension& extension) const = 0;
    virtual void insertExtension(std::unique_ptr<IChainInjectorExtension> extension) = 0;
};

} // namespace Vantrel::ChainProcessing
