#pragma once

#include "Core/Rates.h"

namespace Vantrel::ChainProcessing::EncodingInterpreterHelper {

/// Whether QvxHD pictures are written at the rate: the family's labels and the check of every target picture, a
/// label's or a rewrapped source's, read one table.
bool isQvxHDRate(const Rational32& editRate, bool interlaced);

} // namespace Vantrel::ChainProcessing::EncodingInterpreterHelper
