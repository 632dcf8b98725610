/*
 * Checks the component model from single objects up to the host session. Small test classes are
 * registered with factories, created through them and queried for interfaces, while a count of
 * live objects per class shows whether references are released. Further tests cover singletons
 * requested from several threads, the factory that exists during a session, and a table of toggles
 * shared by its managers. Results follow one convention: negative values are failures. Session and
 * toggle table are global to the process, so their tests end what they start.
 */
#include "platform/Components/ComponentFactory.h"
#include "platform/Components/JovixHost.h"
#include "platform/Components/Tolq.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace Jovix::Uzo;

constexpr _uzoUID squareId = uzoUid("00000000-0000-0000-0000-0000000000A1");
constexpr _uzoUID otherId = uzoUid("00000000-0000-0000-0000-0000000000a2");
constexpr _uzoUID shapeType = uzoUid("00000000-0000-0000-0000-0000000000B1");

// Checked at compile time: the first three groups become numbers, while the last two are stored as
// eight single bytes in the order written, A5 42 and then 5E to 76.
static_assert(uzoUid("7FC066C0-94AA-4EDD-A542-5E0362B64476") ==
              _uzoUID{0x7FC066C0, 0x94AA, 0x4EDD, {0xA5, 0x42, 0x5E, 0x03, 0x62, 0xB6, 0x44, 0x76}});

struct IShape : IUzoUnknown {
    static constexpr _uzoUID iid = uzoUid("00000000-0000-0000-0000-000000000001");
    virtual int corners() const = 0;
};

// Square lists ISquare but not IShape, yet has to answer for both. Extends names the inherited
// interface for that purpose.
struct ISquare : IShape {
    using Extends = IShape;
    static constexpr _uzoUID iid = uzoUid("00000000-0000-0000-0000-000000000002");
};

struct INamed : IUzoUnknown {
    static constexpr _uzoUID iid = uzoUid("00000000-0000-0000-0000-000000000003");
    virtual char initial() const = 0;
};

struct Square : Implements<INamed, ISquare> {
    int corners() const override { return 4; }
    char initial() const override { return 's'; }
};

struct Triangle : Implements<IShape> {
    int corners() const override { return 3; }
};

UzoPtr<IUzoComponentFactory> factoryOf(std::initializer_list<ComponentClass> classes,
                                       UzoPtr<IUzoComponentFactory> host = nullptr)
{
    auto factory = createComponentFactory(std::move(host));
    for (const ComponentClass& each : classes)
        uzoQuery<IComponentRegistry>(factory)->registerClass(each);
    return factory;
}

// Lists the definitions of shapeType in the order of the enumerator, which ends the loop with a
// negative result.
std::vector<std::wstring> definitionNames(IUzoComponentFactory& factory)
{
    std::vector<std::wstring> names;
    UzoPtr<IUzoEnumerator> enumerator;
    EXPECT_EQ(factory.EnumerateDefinitions(shapeType, enumerator.outArg()), UzoResult_OK);
    for (UzoPtr<IUzoDefinition> next; enumerator->Next(1, IID_IUzoDefinition, next.outArgUntyped()) >= 0;) {
        _uzoUID type{};
        std::size_t size = 0;
        next->GetAttributeInfo(UzoATTR_Definition_Name, &type, &size);
        // The size counts bytes and includes the terminator: with a four-byte wchar_t, "Ours"
        // takes 20. A buffer one byte short must be refused. The question marks make sure that a
        // terminator found afterwards was copied.
        std::vector<wchar_t> name(size / sizeof(wchar_t), L'?');
        EXPECT_LT(next->CopyAttribute(UzoATTR_Definition_Name, type, size - 1, name.data()), 0);
        EXPECT_EQ(next->CopyAttribute(UzoATTR_Definition_Name, UzoTypeID_UnicodeString, size, name.data()), 0);
        names.emplace_back(name.data());
    }
    return names;
}

TEST(Component, AnswersItsInterfacesWithOneIdentityAndOneCount)
{
    {
        const auto square = makeComponent<Square>();
        const UzoPtr<const IShape> shape = uzoQuery<IShape>(square);
        const auto named = uzoQuery<INamed>(shape);
        EXPECT_EQ(shape->corners(), 4);
        EXPECT_EQ(named->initial(), 's');
        EXPECT_TRUE(uzoQuery<IUzoUnknown>(shape) == uzoQuery<IUzoUnknown>(named));

        // Starts as a non-null pointer, so that the check for null proves that the failed query
        // cleared it.
        void* out = &out;
        EXPECT_EQ(square->QueryInterface(IID_ITolqManager, &out), UzoResult_NoInterface);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(square->QueryInterface(IShape::iid, nullptr), UzoResult_InvalidArgument);
        // The three are square, shape and named. The IUzoUnknown pointers compared above were
        // temporaries and have given their references back, and the failed queries added none.
        EXPECT_EQ(square->referenceCount(), 3u);
        EXPECT_EQ(CPUzo<Square>::liveObjects(), 1);
    }
    EXPECT_EQ(CPUzo<Square>::liveObjects(), 0);
    EXPECT_THROW(UzoPtr<IShape>()->corners(), int);
}

TEST(ComponentFactory, ReportsFailuresAsResultsAndLeaksNothing)
{
    // The creator of the second class throws an int, which must reach the caller as
    // UzoResult_Failed and not as an exception. The Square made for an interface it lacks has to
    // be destroyed again.
    const auto factory = factoryOf(
        {componentClass<Square>(squareId, L"Square"), {otherId, L"Broken", []() -> UzoPtr<IUzoUnknown> { throw 1; }}});
    void* out = nullptr;
    EXPECT_EQ(factory->CreateComponent(shapeType, nullptr, IShape::iid, &out), UzoResult_NotFound);
    EXPECT_EQ(factory->CreateComponent(otherId, nullptr, IShape::iid, &out), UzoResult_Failed);
    EXPECT_EQ(factory->CreateComponent(squareId, nullptr, IID_ITolqManager, &out), UzoResult_NoInterface);
    EXPECT_EQ(CPUzo<Square>::liveObjects(), 0);
}

TEST(ComponentFactory, PrefersTheClassesOfTheHost)
{
    const auto host = factoryOf({componentClass<Triangle>(squareId, L"Host's", shapeType)});
    // squareId is registered in both factories, and creation must take the Triangle of the host,
    // with 3 corners. Enumeration still lists both, the host's first, and leaves out the class
    // registered without a type.
    const auto factory = factoryOf({componentClass<Square>(squareId, L"Ours", shapeType),
                                    componentClass<Square>(shapeType, L"Of no type"),
                                    componentClass<Square>(otherId, L"Only ours", shapeType)},
                                   host);
    EXPECT_EQ(createComponent<IShape>(*factory, squareId)->corners(), 3);
    EXPECT_EQ(createComponent<IShape>(*factory, otherId)->corners(), 4);
    EXPECT_EQ(definitionNames(*factory), (std::vector<std::wstring>{L"Host's", L"Ours", L"Only ours"}));
}

TEST(ComponentFactory, CreatesASingletonOnceForAllThreads)
{
    auto manager = uzoQuery<IUzoSingletonManager>(factoryOf({componentClass<Square>(squareId, L"Square")}));
    std::vector<UzoPtr<IShape>> shapes(4);
    {
        // Each thread writes to its own element of a vector that keeps its size. The jthreads join
        // at the end of this block, before the results are read.
        std::vector<std::jthread> threads;
        for (auto& shape : shapes)
            threads.emplace_back([&] { manager->GetSingleton(squareId, IShape::iid, shape.outArgUntyped()); });
    }
    EXPECT_EQ(CPUzo<Square>::liveObjects(), 1);
    EXPECT_TRUE(shapes.front() && shapes.front() == shapes.back());
    // The manager holds a reference of its own, so the singleton goes away once both the shapes
    // and the manager are released.
    shapes.clear();
    manager.reset();
    EXPECT_EQ(CPUzo<Square>::liveObjects(), 0);
}

TEST(JovixHost, HasAFactoryOnlyDuringASession)
{
    UzoPtr<IUzoComponentFactory> factory;
    const auto acquire = [&] { return CPIUzoUnknown::Factory::Acquire(factory.outArg()); };
    CJovixHost::EndSession();
    // A Square is no component factory, so it cannot serve as host, and the refused start must
    // leave no factory behind.
    EXPECT_FALSE(CJovixHost::StartSession(CPIUzoUnknown(uzoQuery<IUzoUnknown>(makeComponent<Square>()).inArg()), false,
                                          "2.0.0.0"));
    EXPECT_LT(acquire(), 0);

    // Starts as a failure, so a callback that is not run shows up. The callback must run before
    // StartSession returns and must already find the factory.
    UzoResult resultAfterInit = UzoResult_Failed;
    EXPECT_TRUE(CJovixHost::StartSession(UzoHostConfig{{}, [&] { resultAfterInit = acquire(); }}, false, "2.0.0.0"));
    EXPECT_EQ(resultAfterInit, UzoResult_OK);

    CJovixHost::EndSession();
    EXPECT_LT(acquire(), 0);
}

TEST(Tolq, ManagersShareOneTableInWhichStaticTogglesKeepTheirValue)
{
    const auto factory = createComponentFactory();
    // Makes a new manager on each call, so a value that one call sets and another sees must live
    // in the shared table. Before Tolq_InitUzo and after Tolq_Term the factory creates none.
    const auto manager = [&] { return createComponent<ITolqManager>(*factory, UzoCompID_TolqManager); };
    Tolq_Init("", true);
    EXPECT_TRUE(manager().isNull());
    Tolq_InitUzo(factory.inArg());

    EXPECT_EQ(manager()->RegisterStaticToggle("/a/static", 1, "test"), UzoResult_OK);
    EXPECT_LT(manager()->RegisterStaticToggle("/a/static", 0, "test"), 0);
    EXPECT_LT(manager()->SetDynamicToggle("/a/static", 0), 0);
    EXPECT_TRUE(Tolq_GetToggle("/a/static"));

    EXPECT_EQ(manager()->RegisterDynamicToggle("/a/dynamic", 0, "test"), UzoResult_OK);
    EXPECT_EQ(manager()->SetDynamicToggle("/a/dynamic", 1), UzoResult_OK);
    EXPECT_TRUE(Tolq_GetToggle("/a/dynamic"));
    EXPECT_EQ(manager()->IsStaticToggleRegistered("/a/dynamic"), 0);

    Tolq_Term();
    EXPECT_FALSE(Tolq_IsToggleRegistered("/a/static"));
    EXPECT_TRUE(manager().isNull());
}

} // namespace
