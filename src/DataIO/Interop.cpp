/*
 * Lets public buffers, units, sinks and sources stand in for the internal ones, and the other way
 * round, through wrappers that hold the original and forward to it. Units are converted piece by
 * piece, and each wrapped piece keeps its origin alive, so the bytes stay where they are. The
 * stream adapters convert one unit per call and pass the closed or ended state through. Adapting
 * an adapter of the opposite direction unwraps it, so wrappers do not pile up when a stream
 * crosses the border twice.
 */
#include "DataIO/Interop.h"

#include "DataIO/QVMemoryBlockFactory.h"
#include "Kiv/Assert.h"

#include <utility>

namespace Vantrel::DataIO {
namespace {

using MXF::SDK::DataIO::BlockHolder;

/// A public buffer as a block.
class QVBufferBlock final : public MXF::SDK::DataIO::CountedBlock {
public:
    explicit QVBufferBlock(const QVBufferHolder& holder) : m_holder(holder) {}

    std::uint8_t* buffer() override { return m_holder.ptr(); }
    const std::uint8_t* buffer() const override { return m_holder.ptr(); }
    std::uint64_t size() const override { return m_holder.size(); }
    // Only the size is passed on: the new block comes from the factory, and this one's bytes are
    // not copied here.
    BlockHolder clone(std::uint64_t size) const override { return QVMemoryBlockFactory::instance().create(size); }
    /// The host's rule: the bytes may be changed only by their buffer's one holder.
    bool heldElsewhere() const override { return !m_holder.unique(); }

private:
    // A holder of its own, which keeps the buffer alive as long as the block and counts as one of
    // its holders in `heldElsewhere`.
    const QVBufferHolder m_holder;
};

/// A slice as a public buffer.
class SliceQVBuffer final : public IQVBuffer {
public:
    explicit SliceQVBuffer(Slice slice) : m_slice(std::move(slice)) {}

    // The object must come from `new`, as it does in `adapt_elementUnit`, and must not be touched
    // afterwards. Its slice goes with it, and so does its hold on the bytes.
    void release() override { delete this; }
    unsigned char* ptr() override { return m_slice.data(); }
    const unsigned char* ptr() const override { return m_slice.data(); }
    std::size_t size() const override { return m_slice.size(); }

private:
    const Slice m_slice;
};

/// A sink of one side as a sink of the other, apart from the operation that writes.
template <class Interface, class Pointer>
class SinkAdapter : public Interface {
public:
    explicit SinkAdapter(Pointer sink) : m_sink(std::move(sink))
    {
        // Tests the member because `sink` has been moved from by now. The calls that forward to it
        // rely on this check and make none themselves.
        KIV_ENFORCE(m_sink != nullptr, IOError, L"NULL sink is not expected.");
    }

    const Pointer& wrapped() const { return m_sink; }
    void close() final { m_sink->close(); }
    bool closed() const final { return m_sink->closed(); }

private:
    const Pointer m_sink;
};

/// A source of one side as a source of the other, apart from the operation that reads.
template <class Interface, class Pointer>
class SourceAdapter : public Interface {
public:
    explicit SourceAdapter(Pointer source) : m_source(std::move(source))
    {
        // Again the member is tested, not the parameter, which is already empty here.
        KIV_ENFORCE(m_source != nullptr, IOError, L"NULL source is not expected.");
    }

    const Pointer& wrapped() const { return m_source; }
    bool endOfStream() const final { return m_source->endOfStream(); }

private:
    const Pointer m_source;
};

// Serves both directions, as the type of the unit picks the overload of `adapt_elementUnit`. No
// unit stays no unit, so the reader still has to ask `endOfStream` what that means.
template <class Unit>
auto adaptIfPresent(std::optional<Unit> unit)
{
    return unit ? std::optional(adapt_elementUnit(std::move(*unit))) : std::nullopt;
}

class IQVSink_to_ElementUnitSink_Adapter final : public SinkAdapter<ElementUnitSink, IQVSink_ptr> {
public:
    using SinkAdapter::SinkAdapter;
    void write(ElementUnit&& unit) override { wrapped()->writeUnit(adapt_elementUnit(std::move(unit))); }
};

class ElementUnitSink_to_IQVSink_Adapter final : public SinkAdapter<IQVSink, ElementUnitSink_ptr> {
public:
    using SinkAdapter::SinkAdapter;
    void writeUnit(QVElementUnit unit) override { wrapped()->write(adapt_elementUnit(std::move(unit))); }
};

class IQVSource_to_ElementUnitSource_Adapter final : public SourceAdapter<ElementUnitSource, IQVSource_ptr> {
public:
    using SourceAdapter::SourceAdapter;
    std::optional<ElementUnit> read() override { return adaptIfPresent(wrapped()->readUnit()); }
};

class ElementUnitSource_to_IQVSource_Adapter final : public SourceAdapter<IQVSource, ElementUnitSource_ptr> {
public:
    using SourceAdapter::SourceAdapter;
    Core::Optional<QVElementUnit> readUnit() override { return adaptIfPresent(wrapped()->read()); }
};

} // namespace

Rational64 adapt_rational(const Core::Rational& rational)
{
    return {rational.numerator(), rational.denominator()};
}

Core::Rational adapt_rational(const Rational64& rational)
{
    return {rational.numerator(), rational.denominator()};
}

ElementUnit adapt_elementUnit(QVElementUnit&& elementUnit)
{
    Chain chain;
    // An empty buffer becomes an empty slice instead of being left out, so the counts agree: three
    // buffers with an empty one in the middle give three slices.
    for (const QVBufferHolder& buffer : elementUnit.m_buffers)
        chain.push_back(buffer.empty() ? Slice() : Slice(BlockHolder(new QVBufferBlock(buffer))));
    // A missing offset becomes the default rational. The conversion back always sets a value, so a
    // unit that makes the round trip has an offset even if it had none before.
    const Rational64 offset = adapt_rational(elementUnit.m_posTableOffsetInSeconds.value_or(Core::Rational()));
    return ElementUnit(std::move(chain), {offset});
}

QVElementUnit adapt_elementUnit(ElementUnit&& elementUnit)
{
    // Takes only the chain, so the metadata can still be read at the end.
    Chain chain = elementUnit.extractChainData();
    Core::Vector<QVBufferHolder> buffers;
    buffers.reserve(chain.slice_count());
    while (!chain.empty())
        buffers.emplace_back(new SliceQVBuffer(chain.pop_front()));
    return {std::move(buffers), adapt_rational(elementUnit.metadata().m_posTableOffsetInSeconds)};
}

ElementUnitSink_ptr adapt_sink(IQVSink_ptr sink)
{
    // The cast of a null pointer gives null, so a null sink matches no adapter and goes on to the
    // constructor, which throws. `wrapped` is returned as a copy of the shared pointer, so the
    // inner sink lives on when the adapter goes.
    if (const auto* adapter = dynamic_cast<ElementUnitSink_to_IQVSink_Adapter*>(sink.get()))
        return adapter->wrapped();
    return std::make_shared<IQVSink_to_ElementUnitSink_Adapter>(sink);
}

IQVSink_ptr adapt_sink(ElementUnitSink_ptr sink)
{
    // Looks for the adapter that the other overload makes, as that one looks for the adapter made
    // here; the two casts must stay paired.
    if (const auto* adapter = dynamic_cast<IQVSink_to_ElementUnitSink_Adapter*>(sink.get()))
        return adapter->wrapped();
    return Core::makeShared<ElementUnitSink_to_IQVSink_Adapter>(std::move(sink));
}

ElementUnitSource_ptr adapt_source(IQVSource_ptr source)
{
    // The same unwrapping as for sinks, with null again left to the constructor.
    if (const auto* adapter = dynamic_cast<ElementUnitSource_to_IQVSource_Adapter*>(source.get()))
        return adapter->wrapped();
    return std::make_shared<IQVSource_to_ElementUnitSource_Adapter>(source);
}

IQVSource_ptr adapt_source(ElementUnitSource_ptr source)
{
    if (const auto* adapter = dynamic_cast<IQVSource_to_ElementUnitSource_Adapter*>(source.get()))
        return adapter->wrapped();
    return Core::makeShared<ElementUnitSource_to_IQVSource_Adapter>(std::move(source));
}

} // namespace Vantrel::DataIO
