#pragma once

#include "platform/MXF/Writing/DefaultIndexTableGenerator.h"

namespace Vantrel::Processors::Op1a {

/// Makes each index segment say where index and essence lie, as ARD/ZDF HDF asks.
class HDFIndexTableGenerator final : public MXF::SDK::GenericContainer::DefaultIndexTableGenerator {
public:
    explicit HDFIndexTableGenerator(bool clipWrapped) : m_clipWrapped(clipWrapped) {}

    void essenceFinished() { m_essenceFinished = true; }

private:
    void updateIndex() override;
    void writeIndexSegment(const MXF::SDK::IndexTables::IndexTableSegment& segment,
                           MXF::SDK::DataIO::DataSink& sink) override;

    const bool m_clipWrapped;
    bool m_essenceFinished = false;
    bool m_segmentWrittenBeforeEnd = false;
};

} // namespace Vantrel::Processors::Op1a
