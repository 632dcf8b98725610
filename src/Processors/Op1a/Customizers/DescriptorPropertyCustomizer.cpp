/*
 * Finds the specification that governs a delivery and words the warnings and refusals about single
 * properties. The property templates in the header and the picture rules call these functions when
 * input, bitstream and specification disagree. A refusal throws, whereas a warning only logs, so
 * after a warning the caller still has to write the value.
 */
#include "Processors/Op1a/Customizers/DescriptorPropertyCustomizer.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"

namespace Vantrel::Processors::Op1a {

void refuseBitstreamValue(const std::wstring& value, const std::wstring& property, const wchar_t* specification)
{
    KIV_THROW(InvalidFormat, L"Value of '" << value << L"' for " << property
                                           << L" indicated in the bit stream is not compliant with the "
                                           << specification << L" specification.");
}

// The order decides when several rules are on: with HDF and RDD 9 together, messages name HDF. A
// null result tells the property templates that nothing is demanded.
const wchar_t* DescriptorPropertyCustomizer::specificationInForce() const
{
    if (m_delivery.applyARDZDFHDFConstraint())
        return Specification::hdf;
    if (m_delivery.applyARDZDFSDFConstraint())
        return Specification::sdf;
    return m_delivery.applySMPTERDD9Constraint() ? Specification::rdd9 : nullptr;
}

// Silences only the log; the checks and changes around the call run either way.
void DescriptorPropertyCustomizer::warn(const std::wstring& message) const
{
    if (m_warns)
        VANTREL_LOG_WARN(message);
}

void DescriptorPropertyCustomizer::warnOfMismatch(const wchar_t* name, const std::wstring& found,
                                                  const std::wstring& input) const
{
    warn(KIV_TEXT(L"The value of " << name << L" extracted from the bit stream is '" << found
                                   << L"' but doesn't match the value of '" << input
                                   << L"' as written in the input media. We're preserving the input information."));
}

// Puts no quotes around `value`, so a caller that wants them adds them.
void DescriptorPropertyCustomizer::warnOfMissingValue(const wchar_t* name, const wchar_t* specification,
                                                      const std::wstring& value) const
{
    warn(KIV_TEXT(L"No information about " << name << L" is available. In order to comply with " << specification
                                           << L" specification, the property is being set to " << value << L"."));
}

} // namespace Vantrel::Processors::Op1a
