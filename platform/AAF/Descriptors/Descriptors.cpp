#include "platform/AAF/Descriptors/Descriptors.h"

namespace Moravel14::Zuvo::Generic::Descriptors {

std::optional<std::wstring> locatorAt(const GenericDescriptor& descriptor, std::size_t index)
{
    const auto locators = descriptor.locators.ofClass<Structural::NetworkLocator>();
    return index < locators.size() ? locators[index]->url() : std::nullopt;
}

void addLocator(GenericDescriptor& descriptor, const std::wstring& url)
{
    auto& locator = descriptor.owner().create<Structural::NetworkLocator>();
    locator.url(url);
    descriptor.locators.append(locator);
}

} // namespace Moravel14::Zuvo::Generic::Descriptors
