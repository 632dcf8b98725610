#pragma once

#include "Core/AdaptBuffer.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"

#include <Vantrel/IQVSink.h>
#include <Vantrel/IQVSource.h>

// Conversions between the sample types of the public interface and the internal ones. None copies essence.

namespace Vantrel::DataIO {

Rational64 adapt_rational(const Core::Rational& rational);
Core::Rational adapt_rational(const Rational64& rational);

/// A slice for each buffer, and a buffer for each slice.
ElementUnit adapt_elementUnit(QVElementUnit&& elementUnit);
QVElementUnit adapt_elementUnit(ElementUnit&& elementUnit);

/// The result keeps the argument alive; adapting it back gives the argument again. Null throws `IOError`.
ElementUnitSink_ptr adapt_sink(IQVSink_ptr sink);
IQVSink_ptr adapt_sink(ElementUnitSink_ptr sink);
ElementUnitSource_ptr adapt_source(IQVSource_ptr source);
IQVSource_ptr adapt_source(ElementUnitSource_ptr source);

} // namespace Vantrel::DataIO
