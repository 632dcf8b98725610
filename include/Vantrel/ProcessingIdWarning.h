#pragma once

#include <Vantrel/IWarning.h>

namespace Vantrel {

/// A warning that a thread of the processing chain makes no progress.
class VANTREL_API ProcessingIdWarning : public IWarning {
public:
    enum WarningId : Core::Int32 {
        READER_STALLED = 0,
        READER_STALLED_DURING_PRELOADING = 1,
        WRITER_STALLED = 2,
        READER_AND_WRITER_STALLED = 3,
    };

    explicit ProcessingIdWarning(WarningId id) : m_id(id) {}

    Core::SharedPtr<IWarning> clone() const override;
    /// A fixed English sentence for the id, such as "The writer thread is stalled"; in static storage.
    const wchar_t* asString() const override;
    const IWarningUID* getUID() const override { return nullptr; }
    Core::Int32 getId() const override { return m_id; }

private:
    WarningId m_id;
};

} // namespace Vantrel
