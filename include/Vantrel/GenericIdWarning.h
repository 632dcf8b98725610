#pragma once

#include <Vantrel/IWarning.h>

#include <memory>

namespace Vantrel {

/// A warning that tells its story in a detailed text.
class VANTREL_API GenericIdWarning : public IWarning {
public:
    enum WarningId : Core::Int32 {
        UNSPECIFIED_WARNING = 0,
    };

    /// `uid` may be empty; copies and clones share it. Without a text, or with null, the detailed text is
    /// "No detailed information" or empty.
    GenericIdWarning(WarningId id, const Core::SharedPtr<IWarningUID>& uid);
    GenericIdWarning(WarningId id, const wchar_t* detailedInfo, const Core::SharedPtr<IWarningUID>& uid);
    GenericIdWarning(const GenericIdWarning& other);
    ~GenericIdWarning() override;

    Core::SharedPtr<IWarning> clone() const override;
    /// "Unspecified warning", followed by ". Detailed info: " and the detailed text unless that is empty.
    const wchar_t* asString() const override;
    const IWarningUID* getUID() const override;
    Core::Int32 getId() const override;

    /// Valid for as long as the warning lives.
    const wchar_t* getDetailedInfo() const;

private:
    struct Impl;
    std::unique_ptr<const Impl> m_impl;
};

} // namespace Vantrel
