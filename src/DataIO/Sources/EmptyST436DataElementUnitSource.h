#pragma once

#include "DataIO/ElementUnitSource.h"

namespace Vantrel::DataIO {

/// ST 436 elements without any line, for ever. All units share their bytes.
class EmptyST436DataElementUnitSource final : public ElementUnitSource {
public:
    EmptyST436DataElementUnitSource();

    std::optional<ElementUnit> read() override { return m_element.clone(); }
    bool endOfStream() const override { return false; }

private:
    const ElementUnit m_element;
};

} // namespace Vantrel::DataIO
