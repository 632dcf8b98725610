/*
 * Finds byte patterns in raw memory and reverses byte order; both `find` overloads rest on one
 * Knuth-Morris-Pratt search that reports an offset.
 */
#include "Utilities/Memory.h"

#include <boost/algorithm/searching/knuth_morris_pratt.hpp>

#include <algorithm>

namespace Vantrel::Utilities {
namespace {

constexpr std::ptrdiff_t notFound = -1;

std::ptrdiff_t kmpSearch(const void* buffer, std::size_t bufferLength, const void* pattern, std::size_t patternLength)
{
    const auto* begin = static_cast<const unsigned char*>(buffer);
    const auto* end = begin + bufferLength;
    const auto* sought = static_cast<const unsigned char*>(pattern);
    const auto* match = boost::algorithm::knuth_morris_pratt_search(begin, end, sought, sought + patternLength).first;
    // A match of a non-empty pattern starts before `end`, so `end` means none.
    return match == end ? notFound : match - begin;
}

} // namespace

const void* Memory::find(const void* buffer, std::size_t bufferLength, const void* pattern, std::size_t patternLength)
{
    const std::ptrdiff_t offset = kmpSearch(buffer, bufferLength, pattern, patternLength);
    return offset == notFound ? nullptr : static_cast<const unsigned char*>(buffer) + offset;
}

void* Memory::find(void* buffer, std::size_t bufferLength, const void* pattern, std::size_t patternLength)
{
    // The cast to const selects the other overload; without it this one would call itself without
    // end.
    return const_cast<void*>(find(static_cast<const void*>(buffer), bufferLength, pattern, patternLength));
}

void Memory::swapBytes(void* data, std::size_t length)
{
    auto* bytes = static_cast<unsigned char*>(data);
    // The whole range counts as one value: 01 02 03 04 becomes 04 03 02 01.
    std::reverse(bytes, bytes + length);
}

} // namespace Vantrel::Utilities
