#include "DataFormats/Kestrix/KXTransformMapping.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

NIBPtr<codecs::IKXTransformDriverSB>
KXTransformDriverFactory::createTransformDriver(const codecs::IKXNode* threads) const
{
    const auto& [provider, parameters, source, target] = m_mapping;

    codecs::KXTransformConfig_ptr config;
    const UzoResult bound = provider->BindConfig(parameters.inArg(), source.inArg(), target.inArg(), config);
    if (bound != UzoResult_OK || !config) {
        KIV_THROW(OperationNotAllowed,
                  L"Failed to bind KX transform. IKXTransformProvider::BindConfig failed with error: " << bound
                                                                                                       << L".");
    }

    NIBPtr<codecs::IKXTransformDriverSB> driver;
    const UzoResult created = provider->CreateDriver(config, threads, driver);
    if (created != UzoResult_OK || !driver) {
        KIV_THROW(OperationNotAllowed,
                  L"Failed to create NIB decode driver. IKXTransformProvider::CreateDriver failed with error: "
                      << created << L".");
    }
    return driver;
}

} // namespace Vantrel::Processors
