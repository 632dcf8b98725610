#include "platform/Codecs/Engine/Transform.h"

#include "platform/MXF/Types/WideTextException.h"

#include <algorithm>
#include <string_view>

namespace codecs {

std::string currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (const MXF::SDK::Templates::WideTextException& failure) {
        std::string text;
        for (const wchar_t c : std::wstring_view(failure.what()))
            text += c < 0x80 ? static_cast<char>(c) : '?';
        return text;
    } catch (...) {
        return "A buffer of the caller failed.";
    }
}

MutableBytes UnitOutput::allocateCopy(Bytes unit, std::size_t size)
{
    if (unit.size() > size)
        throw CodecError("A coded frame has " + std::to_string(unit.size()) + " bytes, more than the " +
                         std::to_string(size) + " that its format allows.");
    const MutableBytes copy = allocate(size);
    std::fill(std::copy(unit.begin(), unit.end(), copy.begin()), copy.end(), 0);
    return copy;
}

} // namespace codecs
