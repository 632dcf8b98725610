/*
 * Keeps the switches as bits of one atomic word, bit n for the enumerator of value n, so that
 * setting one never loses a concurrent change to another.
 */
#include "platform/AAF/Features.h"

#include <atomic>

namespace Moravel14::Zuvo::Generic::Features {
namespace {

std::atomic<unsigned> g_active{1u << AVC_INTRA_HEADERS_ON_ALL_FRAMES | 1u << EWC_CBE_INDEX_PRECEDES_ESSENCE};

} // namespace

void setFeatureActive(Feature feature, bool active)
{
    if (active)
        g_active |= 1u << feature;
    else
        g_active &= ~(1u << feature);
}

bool isFeatureActive(Feature feature)
{
    return g_active & 1u << feature;
}

} // namespace Moravel14::Zuvo::Generic::Features
