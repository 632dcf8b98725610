#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/SharedPtr.h>

#include <memory>

namespace Vantrel {

/// Something that a job reads or writes. The host sets it up before the job and leaves it alone while the job runs.
class VANTREL_API IMediaAsset : public Core::PublicAllocation {
public:
    IMediaAsset();
    IMediaAsset(const IMediaAsset& other);
    IMediaAsset& operator=(const IMediaAsset& other);
    virtual ~IMediaAsset();

    /// Compares the templates and whatever the type of this asset adds.
    bool operator==(const IMediaAsset& other) const { return equals(other); }

    /// The labels of the picture and the sound encoding that a target shall have; empty to keep the source's.
    /// Setting null sets an empty label.
    const wchar_t* videoTemplate() const;
    void videoTemplate(const wchar_t* label);
    const wchar_t* audioTemplate() const;
    void audioTemplate(const wchar_t* label);

protected:
    // Not a virtual operator==: C++20 would also try each override with its operands swapped.
    virtual bool equals(const IMediaAsset& other) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

using IMediaAsset_ptr = Core::SharedPtr<IMediaAsset>;

} // namespace Vantrel
