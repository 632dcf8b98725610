#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

#include <cstddef>
#include <memory>

namespace Vantrel {
class IMediaAsset;
}

namespace Vantrel::ChainProcessing {

/// The assets that a conversion produced. Copies share the assets. Read it once the run has returned.
class VANTREL_API ChainResult : public Core::PublicAllocation {
public:
    ChainResult();
    ChainResult(const ChainResult& other);
    ChainResult& operator=(const ChainResult& other);
    ~ChainResult();

    /// The library adds each asset that the run writes; a host has no need to.
    void pushBackOutput(Core::SharedPtr<IMediaAsset> asset);

    std::size_t outputMediaAssetCount() const;
    /// The result keeps the asset alive. Throws `IndexOutOfBounds` unless `index` is below the count.
    IMediaAsset* outputMediaAsset(std::size_t index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::ChainProcessing
