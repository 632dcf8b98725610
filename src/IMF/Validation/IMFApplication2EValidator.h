#pragma once

#include "IMF/Validation/IMFApplication2Validator.h"

namespace Vantrel::IMF {

/// IMF Application #2E (ST 2067-21), whose rules the base includes.
class IMFApplication2EValidator final : public IMFApplication2Validator {};

} // namespace Vantrel::IMF
