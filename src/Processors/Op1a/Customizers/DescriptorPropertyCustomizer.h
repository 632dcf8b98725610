#pragma once

#include "Kiv/Text.h"
#include "Processors/Op1a/Customizers/AnalyzerCustomizerImpl.h"
#include "platform/MXF/Metadata/Property.h"

#include <optional>
#include <string>
#include <type_traits>

namespace Vantrel::Processors::Op1a {

/// The delivery specifications, as messages name them.
namespace Specification {
inline constexpr const wchar_t* hdf = L"ARD_ZDF_HDF";
inline constexpr const wchar_t* sdf = L"ARD_ZDF_SDF";
inline constexpr const wchar_t* rdd9 = L"SMPTE RDD 9:2013";
} // namespace Specification

/// Throws `InvalidFormat`. `property` is the whole phrase, because the messages differ in it: "property 'MaxGOP'".
[[noreturn]] void refuseBitstreamValue(const std::wstring& value, const std::wstring& property,
                                       const wchar_t* specification);

/// Settles single properties between the input's metadata, the bitstream and the delivery specification.
class DescriptorPropertyCustomizer {
public:
    template <class T>
    using Property = MXF::SDK::Metadata::Property<T>;
    template <class T>
    using Optional = std::optional<std::type_identity_t<T>>;

    DescriptorPropertyCustomizer(const AnalyzerCustomizerImpl& delivery, bool warns)
        : m_delivery(delivery), m_warns(warns)
    {
    }

    /// The input's value always wins.
    template <class T>
    void setDescriptorProperty(Property<T>& property, const wchar_t* name, T input) const
    {
        const std::optional<T> found = property();
        if (found == input)
            return;
        warnOfMismatch(name, found ? text(*found) : L"null", text(input));
        property(input);
    }

    /// The input's value, or else the one `found` in the bitstream, or else the `required` one. That is what the
    /// specification in force demands, if it demands anything; another value is refused.
    template <class T>
    void setDescriptorOptionalProperty(Property<T>& property, const wchar_t* name, Optional<T> input, Optional<T> found,
                                       Optional<T> required) const
    {
        const wchar_t* specification = specificationInForce();
        if (!input && !specification)
            return;
        if (input && found && input != found)
            warnOfMismatch(name, text(*found), text(*input));

        std::optional<T> value = input ? input : found;
        if (specification && required) {
            if (!value)
                warnOfMissingValue(name, specification, KIV_TEXT(L'\'' << +*required << L'\''));
            else if (value != required)
                refuseBitstreamValue(text(*value), KIV_TEXT(L"property '" << name << L"'"), specification);
            value = required;
        }
        if (value)
            property(value);
    }

    /// For a property of which the input says nothing and which the delivery rules want to be 0.
    template <class T>
    void requireZero(Property<T>& property, const wchar_t* name) const
    {
        setDescriptorOptionalProperty(property, name, std::nullopt, property(), T{0});
    }

    /// The first that applies of HDF, SDF and RDD 9; null without any.
    const wchar_t* specificationInForce() const;

    void warn(const std::wstring& message) const;
    void warnOfMismatch(const wchar_t* name, const std::wstring& found, const std::wstring& input) const;
    void warnOfMissingValue(const wchar_t* name, const wchar_t* specification, const std::wstring& value) const;

private:
    template <class T>
    static std::wstring text(T number)
    {
        return std::to_wstring(number);
    }

    const AnalyzerCustomizerImpl& m_delivery;
    const bool m_warns;
};

} // namespace Vantrel::Processors::Op1a
