#pragma once

#include "platform/MXF/Types/Rational.h"

#include <Vantrel/IProgress.h>

#include <mutex>
#include <optional>

namespace Vantrel {

/// An immutable snapshot of a job's progress.
class ProgressItemImpl final : public ProgressItem {
public:
    using OptionalDuration = std::optional<MXF::SDK::Templates::Rational<long long>>;

    ProgressItemImpl(Core::UInt64 value, bool isGrowing, const OptionalDuration& availableDuration)
        : m_value(value), m_isGrowing(isGrowing), m_availableDuration(availableDuration)
    {
    }

    Core::UInt64 getValue() const override { return m_value; }
    bool isGrowing() const override { return m_isGrowing; }
    Core::Rational availableDuration() const override;
    /// For callers that must not fail.
    const OptionalDuration& availableDurationOptional() const { return m_availableDuration; }

private:
    Core::UInt64 m_value;
    bool m_isGrowing;
    OptionalDuration m_availableDuration;
};

/// Progress that any number of threads set and read. A reader gets three values that belong together.
class MultiThreadedProgress final : public IProgress {
public:
    Core::SharedPtr<const ProgressItem> getCurrentPos() const override;
    /// The same snapshot by value, without allocating.
    ProgressItemImpl currentItem() const;

    /// Called for every edit unit, so it only stores: snapshots are made when they are asked for.
    void setValue(Core::UInt64 value);
    void setIsGrowingAndAvailableDuration(bool isGrowing, const ProgressItemImpl::OptionalDuration& availableDuration);

private:
    mutable std::mutex m_mutex;
    ProgressItemImpl m_current{0, false, std::nullopt};
};

} // namespace Vantrel
