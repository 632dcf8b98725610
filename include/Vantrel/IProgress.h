#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>
#include <Vantrel/Rational.h>
#include <Vantrel/SharedPtr.h>
#include <Vantrel/Types.h>

#include <compare>

namespace Vantrel {

/// The progress of a job at one moment. It never changes, and stays readable after the job is gone.
class VANTREL_API ProgressItem : public Core::PublicAllocation {
public:
    virtual ~ProgressItem() = default;

    /// The edit units that the target has processed.
    virtual Core::UInt64 getValue() const = 0;
    /// Whether the input is still being written.
    virtual bool isGrowing() const = 0;
    /// The seconds of the input that exist so far. Throws `NotImplemented` for an input that cannot tell.
    virtual Core::Rational availableDuration() const = 0;

    /// Items compare by their value alone.
    bool operator==(const ProgressItem& other) const { return getValue() == other.getValue(); }
    std::strong_ordering operator<=>(const ProgressItem& other) const { return getValue() <=> other.getValue(); }
};

/// The progress of a running job.
class VANTREL_API IProgress : public Core::PublicAllocation {
public:
    virtual ~IProgress() = default;

    /// May be called from any thread.
    virtual Core::SharedPtr<const ProgressItem> getCurrentPos() const = 0;
};

} // namespace Vantrel
