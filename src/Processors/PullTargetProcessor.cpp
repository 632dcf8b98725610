/*
 * Checks the constraints asked of a target and refuses those it cannot honour, before a derived
 * target acts on them. The checks walk the list in order, testing each constraint alone and then
 * against those after it, and the answers come from virtual predicates that a target overrides. A
 * refusal leaves as an exception that names the processor.
 */
#include "Processors/PullTargetProcessor.h"

#include "Kiv/Assert.h"

namespace Vantrel::Processors {

namespace {

using PresetsAndOverrides::ContainerConstraint;
using PresetsAndOverrides::ContainerConstraintTemplate;

// Null for a constraint of another kind, which the callers take as "not a template" rather than as
// an error.
const ContainerConstraintTemplate* asTemplate(const ContainerConstraint& constraint)
{
    return dynamic_cast<const ContainerConstraintTemplate*>(&constraint);
}

std::wstring nameOf(const ContainerConstraintTemplate& constraint)
{
    return Kiv::Basic::enumToWString(constraint.m_template);
}

} // namespace

void PullTargetProcessor::setConstraints(const ContainerConstraints& constraints)
{
    // Validation comes first, so that a refused list throws before any of it is activated.
    validateConstraints(constraints);
    activateConstraints(constraints);
}

void PullTargetProcessor::setTargetDeviceParameters(const PresetsAndOverrides::TargetDeviceParameters&)
{
    KIV_THROW(OperationNotAllowed,
              L"Specified TargetDeviceParameters are not supported by '" << objectName() << L"' processor.");
}

bool PullTargetProcessor::isContainerConstraintAllowed(const ContainerConstraint& constraint) const
{
    const ContainerConstraintTemplate* named = asTemplate(constraint);
    return named && isConstraintTemplateAllowed(*named);
}

void PullTargetProcessor::validateConstraints(const ContainerConstraints& constraints) const
{
    // For a list A, B, C the order is A, A-B, A-C, B, B-C, C. An empty list passes.
    for (auto earlier = constraints.begin(); earlier != constraints.end(); ++earlier) {
        validateAlone(**earlier);
        for (auto later = earlier + 1; later != constraints.end(); ++later)
            validatePair(**earlier, **later);
    }
}

void PullTargetProcessor::validateAlone(const ContainerConstraint& constraint) const
{
    if (isContainerConstraintAllowed(constraint))
        return;
    const ContainerConstraintTemplate* named = asTemplate(constraint);
    const std::wstring which = named ? L" template '" + nameOf(*named) + L"'" : L"";
    KIV_THROW(OperationNotAllowed, L"Specified target preset container constraint" << which << L" is not supported by '"
                                                                                   << objectName() << L"' processor.");
}

void PullTargetProcessor::validatePair(const ContainerConstraint& earlier, const ContainerConstraint& later) const
{
    const ContainerConstraintTemplate* first = asTemplate(earlier);
    const ContainerConstraintTemplate* second = asTemplate(later);
    // A pair with a non-template in it passes here, as such a constraint is judged only alone. The
    // predicate gets the two in list order, and a template listed twice is a pair too.
    if (first && second && !isConstraintTemplateCombinationAllowed(*first, *second)) {
        KIV_THROW(OperationNotAllowed, L"Target preset combination " << nameOf(*first) << L" - " << nameOf(*second)
                                                                     << L" not allowed for " << objectName()
                                                                     << L" processor.");
    }
}

} // namespace Vantrel::Processors
