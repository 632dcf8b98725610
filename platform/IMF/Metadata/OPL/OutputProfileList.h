#pragma once

#include "platform/IMF/Core/IMFSDKPtr.h"
#include "platform/IMF/Metadata/IMFObject.h"

#include <optional>
#include <vector>

namespace IMF::SDK::Metadata::OPL {

/// A step of an output profile: a preset that the device applies, known by its value.
class PresetMacro final : public IMFObject {
public:
    PresetMacro(std::wstring name, std::wstring value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::wstring& name() const { return m_name; }
    const std::wstring& value() const { return m_value; }

private:
    std::wstring m_name;
    std::wstring m_value;
};

/// An output profile list (ST 2067-100) for one composition.
class OutputProfileList final : public IdentifiableIMFObject {
public:
    OutputProfileList(const Types::DateTime& issueDate, const Types::UUID& compositionPlaylistId)
        : m_issueDate(issueDate), m_compositionPlaylistId(compositionPlaylistId)
    {
    }

    const Types::DateTime& issueDate() const { return m_issueDate; }
    const Types::UUID& compositionPlaylistId() const { return m_compositionPlaylistId; }

    void setIssuer(const Types::UserText& issuer) { m_issuer = issuer; }
    void setCreator(const Types::UserText& creator) { m_creator = creator; }
    const std::optional<Types::UserText>& issuer() const { return m_issuer; }
    const std::optional<Types::UserText>& creator() const { return m_creator; }

    std::size_t macroCount() const { return m_macros.size(); }
    Core::IMFSDKPtr<const PresetMacro> macro(std::size_t index) const;
    void appendMacro(Core::IMFSDKPtr<PresetMacro> macro);

    /// The document. A macro's name that is not of the token form the standard allows is written as one, with the
    /// name itself as the macro's annotation; its value is written as a URI.
    std::string toXML() const;

private:
    Types::DateTime m_issueDate;
    Types::UUID m_compositionPlaylistId;
    std::optional<Types::UserText> m_issuer;
    std::optional<Types::UserText> m_creator;
    std::vector<Core::IMFSDKPtr<PresetMacro>> m_macros;
};

} // namespace IMF::SDK::Metadata::OPL
