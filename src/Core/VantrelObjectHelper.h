#pragma once

#include <Vantrel/VantrelObject.h>

#include <string>
#include <utility>

namespace Vantrel {

/// Supplies `objectName`. A concrete class lists it as a base beside its interfaces.
class VantrelObjectHelper : public virtual VantrelObject {
public:
    explicit VantrelObjectHelper(std::wstring name) : m_objectName(std::move(name)) {}
    VantrelObjectHelper(const VantrelObjectHelper&) = delete;
    VantrelObjectHelper& operator=(const VantrelObjectHelper&) = delete;

    const wchar_t* objectName() const override { return m_objectName.c_str(); }

private:
    const std::wstring m_objectName;
};

} // namespace Vantrel
