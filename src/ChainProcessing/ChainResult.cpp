#include "Kiv/Assert.h"

#include <Vantrel/ChainResult.h>
#include <Vantrel/IMediaAsset.h>

#include <utility>
#include <vector>

namespace Vantrel::ChainProcessing {

struct ChainResult::Impl {
    std::vector<IMediaAsset_ptr> outputs;
};

ChainResult::ChainResult() : m_impl(std::make_unique<Impl>()) {}

ChainResult::ChainResult(const ChainResult& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

ChainResult& ChainResult::operator=(const ChainResult& other)
{
    *m_impl = *other.m_impl;
    return *this;
}

ChainResult::~ChainResult() = default;

void ChainResult::pushBackOutput(Core::SharedPtr<IMediaAsset> asset)
{
    m_impl->outputs.push_back(std::move(asset));
}

std::size_t ChainResult::outputMediaAssetCount() const
{
    return m_impl->outputs.size();
}

IMediaAsset* ChainResult::outputMediaAsset(std::size_t index) const
{
    KIV_ENFORCE(index < outputMediaAssetCount(), IndexOutOfBounds, L"The result has no output " << index << L".");
    return m_impl->outputs[index].get();
}

} // namespace Vantrel::ChainProcessing
