/*
 * Holds a job's progress as one item that is replaced as a whole under a mutex. Setters carry over
 * the values they do not change, and readers copy the item under the same lock.
 */
#include "Model/Host/MultiThreadedProgress.h"

#include "Kiv/Assert.h"

namespace Vantrel {

Core::Rational ProgressItemImpl::availableDuration() const
{
    // Throws when no duration was set; availableDurationOptional reports that case without
    // throwing.
    KIV_ENFORCE(m_availableDuration.has_value(), NotImplemented,
                L"Available duration calculation is not implemented for the current input asset.");
    return {m_availableDuration->numerator(), m_availableDuration->denominator()};
}

Core::SharedPtr<const ProgressItem> MultiThreadedProgress::getCurrentPos() const
{
    // The lock is already released when currentItem returns, so the allocation does not hold up
    // setters.
    return Core::makeShared<ProgressItemImpl>(currentItem());
}

ProgressItemImpl MultiThreadedProgress::currentItem() const
{
    const std::lock_guard lock(m_mutex);
    return m_current;
}

void MultiThreadedProgress::setValue(Core::UInt64 value)
{
    const std::lock_guard lock(m_mutex);
    // The old flag and duration are read under the lock that guards the write, so a concurrent
    // update of them is not lost.
    m_current = {value, m_current.isGrowing(), m_current.availableDurationOptional()};
}

void MultiThreadedProgress::setIsGrowingAndAvailableDuration(
    bool isGrowing, const ProgressItemImpl::OptionalDuration& availableDuration)
{
    const std::lock_guard lock(m_mutex);
    m_current = {m_current.getValue(), isGrowing, availableDuration};
}

} // namespace Vantrel
