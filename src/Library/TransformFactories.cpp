#include "Library/TransformFactories.h"

#include "Utilities/FeatureRegistry.h"

#include <initializer_list>
#include <memory>

namespace Vantrel::Utilities {
namespace {

template <class Strategy, class Factory>
void add(int priority)
{
    Strategy::registerTransformFactory(std::make_shared<Factory>(), priority);
}

struct TransformFactory {
    void (*add)(int priority);
    int priority;
    /// With a feature, the row counts only if the feature's state is `whenActive`.
    const wchar_t* feature = nullptr;
    bool whenActive = true;
};

/// A strategy prefers the higher priority and, among equal ones, the earlier row.
const std::initializer_list<TransformFactory> transformFactories = {
    // Picture: decoders, encoders, filter and colour model of the codec libraries

    // Picture: colour space, interlacing, raster

    // Sound: byte order, edit rate

    // Sound: decoders and encoders

    // Sound: channels and sample formats

};

} // namespace

void registerTransformFactories()
{
    for (const TransformFactory& row : transformFactories) {
        if (!row.feature || isFeatureActive(row.feature) == row.whenActive)
            row.add(row.priority);
    }
}

} // namespace Vantrel::Utilities
