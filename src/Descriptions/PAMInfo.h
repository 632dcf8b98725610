#pragma once

#include <Vantrel/IPAMInfo.h>

#include <string>

namespace Vantrel {

/// The library's `IPAMInfo`: a plain value whose one rule is that the mob IDs set on it are well-formed.
class PAMInfo final : public IPAMInfo {
public:
    using DescriptorType = MediaParameters::PhysicalSourceMobDescriptorType;

    PAMInfo() = default;
    /// Takes the mob IDs unchecked.
    explicit PAMInfo(const IPAMInfo& other);

    Core::Int64 physicalSourceMOBOffset() const override { return m_offset; }
    void physicalSourceMOBOffset(Core::Int64 offset) override { m_offset = offset; }
    DescriptorType physicalSourceMobDescriptorType() const override { return m_descriptorType; }
    void physicalSourceMobDescriptorType(DescriptorType type) override { m_descriptorType = type; }
    const wchar_t* tapeName() const override { return m_tapeName.c_str(); }
    void tapeName(const wchar_t* name) override;
    const wchar_t* physicalSourceMobID() const override { return m_physicalSourceMobID.c_str(); }
    void physicalSourceMobID(const wchar_t* id) override;
    const wchar_t* masterMobID() const override { return m_masterMobID.c_str(); }
    void masterMobID(const wchar_t* id) override;

    Core::SharedPtr<IPAMInfo> clone() const override;

    /// Mob IDs are compared as texts, so their case matters.
    bool operator==(const PAMInfo& other) const;

private:
    Core::Int64 m_offset = 0;
    DescriptorType m_descriptorType = MediaParameters::TapeDescriptor;
    std::wstring m_tapeName;
    std::wstring m_physicalSourceMobID;
    std::wstring m_masterMobID;
};

} // namespace Vantrel
