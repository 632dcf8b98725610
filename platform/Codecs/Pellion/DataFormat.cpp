/*
 * Stores a format as a map from key to value in which a missing key means "not set", so a stored 0
 * still counts as set. The rest of the code reads formats through `parameterOf`, which turns the
 * result code into an optional.
 */
#include "platform/Codecs/Pellion/Components.h"
#include "platform/Components/Component.h"

#include <map>

namespace Pellion {
namespace {

class DataFormat : public Jovix::Uzo::Implements<IDataFormat> {
public:
    explicit DataFormat(std::map<Key, std::uint32_t> parameters = {}) : m_parameters(std::move(parameters)) {}

    QPResult GetParameter(Key key, std::uint32_t& value) const override
    {
        // Uses `find` because `operator[]` would insert the missing key. On a miss `value` keeps
        // what the caller had in it.
        const auto found = m_parameters.find(key);
        if (found == m_parameters.end())
            return QPError_Not_Found;
        value = found->second;
        return QPError_None;
    }

    QPResult SetParameter(Key key, std::uint32_t value) override
    {
        m_parameters[key] = value;
        return QPError_None;
    }

    QPResult Reset() override
    {
        m_parameters.clear();
        return QPError_None;
    }

    // The clone gets its own map, so later changes to either format do not reach the other.
    UzoPtr<IDataFormat> Clone() const override { return Jovix::Uzo::makeComponent<DataFormat>(m_parameters); }

private:
    std::map<Key, std::uint32_t> m_parameters;
};

} // namespace

UzoPtr<IDataFormat> createDataFormat()
{
    return Jovix::Uzo::makeComponent<DataFormat>();
}

std::optional<std::uint32_t> parameterOf(const IDataFormat& format, Key key)
{
    std::uint32_t value = 0;
    return QPSUCCEEDED(format.GetParameter(key, value)) ? std::optional(value) : std::nullopt;
}

} // namespace Pellion
