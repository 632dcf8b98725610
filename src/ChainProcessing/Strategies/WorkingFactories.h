#pragma once

#include "ChainProcessing/Strategies/TransformFactoryRegistry.h"

#include <string>

namespace Vantrel::ChainProcessing {

template <typename Factory>
using WorkingFactories = std::vector<typename TransformFactoryRegistry<Factory>::Entry>;

/// The factories of one search, in the order in which it asks them: the registered ones, then the additional ones.
/// A registered encoder is cloned before it is given the label, because other searches share it.
template <typename Factory, typename EncodeFactory>
WorkingFactories<Factory> setupTransformFactories(bool refreshableOnly, const std::wstring& targetLabel,
                                                  const std::vector<std::shared_ptr<Factory>>& additionalFactories)
{
    const auto takesPart = [&](const Factory& factory) { return !refreshableOnly || factory.canRefresh(); };

    WorkingFactories<Factory> factories;
    for (auto entry : TransformFactoryRegistry<Factory>::instance().entries()) {
        if (!takesPart(*entry.m_factory))
            continue;
        if (dynamic_cast<const EncodeFactory*>(entry.m_factory.get())) {
            entry.m_factory.reset(entry.m_factory->clone());
            dynamic_cast<EncodeFactory&>(*entry.m_factory).setTargetLabel(targetLabel.c_str());
        }
        factories.push_back(std::move(entry));
    }
    for (const std::shared_ptr<Factory>& factory : additionalFactories) {
        if (takesPart(*factory))
            factories.push_back({0, factory});
    }
    return factories;
}

} // namespace Vantrel::ChainProcessing
