/*
 * Takes document objects' memory from malloc and returns it with free, so both operators must
 * change together.
 */
#include "platform/IMF/Metadata/IMFObject.h"

#include <cstdlib>
#include <new>

namespace IMF::SDK::Metadata {

void* IMFObject::operator new(std::size_t size)
{
    if (void* object = std::malloc(size))
        return object;
    throw std::bad_alloc();
}

void IMFObject::operator delete(void* object) noexcept
{
    std::free(object);
}

} // namespace IMF::SDK::Metadata
