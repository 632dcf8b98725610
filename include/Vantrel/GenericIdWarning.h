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

    /// `uid` may be empty; copies and clones share it.
    GenericIdWarning(WarningId id, const Core::SharedPtr<IWarningUID>& uid);
    GenericIdWarning(WarningId id, const wchar_t* detailedInfo, const Core::SharedPtr<IWarningUID>& uid);
    GenericIdWarning(const GenericIdWarning& other);
    ~GenericIdWarning() override;

    Core::SharedPtr<IWarning> clone() const override;
    const wchar_t* asString() const override;
    const IWarningUID* getUID() const override;
    Core::Int32 getId() const override;

    const wchar_t* getDetailedInfo() const;

private:
    struct Impl;
    std::unique_ptr<const Impl> m_impl;
};

} // namespace Vantrel
