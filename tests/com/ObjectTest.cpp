/*
 * Checks the reference-counted object model: one test object hands out each interface it
 * implements and answers for IUnknown with the same pointer from every role tested, unknown
 * interfaces are refused with status codes, and a class factory counts itself, its objects and its
 * locks against a module counter. A fixture records the process-wide live object count before each
 * test, and TearDown checks that the test returned to it, so a missed Release shows up as a leak.
 */
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "ole/ClassFactory.h"
#include "ole/Dispatch.h"
#include "ole/Events.h"
#include "ole/PropertyBag.h"
#include "ole/Unknown.h"

namespace {

using comtest::Counter;
using core::Guid;

constexpr Guid kStranger = core::MakeGuid("{2F6A5BEB-2980-4E78-924C-2299498B5C86}");

class ObjectTest : public ::testing::Test {
  protected:
    // TearDown runs after the test body, when every smart pointer it made is gone, so a count
    // above baseline_ means some reference was never released.
    void TearDown() override { EXPECT_EQ(ole::LiveObjectCount(), baseline_) << "an object leaked"; }
    // The member initializer runs when the fixture is built, before the test body has created
    // anything.
    std::size_t baseline_ = ole::LiveObjectCount();
};

TEST_F(ObjectTest, QueryInterfaceHandsOutEveryRoleOfOneObject) {
    auto counter = core::MakeRef<Counter>();
    EXPECT_EQ(ole::LiveObjectCount(), baseline_ + 1);
    ole::Unknown* self = counter.Get();

    // Each role the object plays, and the identity it answers with for IUnknown.
    const Guid roles[] = {ole::Unknown::kIid, ole::Dispatch::kIid, comtest::kIidCounter,
                          ole::EventSource::kIid, ole::PersistPropertyBag::kIid};
    for (const Guid& iid : roles) {
        SCOPED_TRACE(iid.ToString());
        void* p = nullptr;
        // A successful QueryInterface adds a reference, so the count goes from 1 to 2 until the
        // handed-out pointer is released again below.
        ASSERT_EQ(self->QueryInterface(iid, &p), ole::S_OK);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(counter->RefCount(), 2u);
        // Whatever we got, asking it for IUnknown gives the one identity.
        auto* asUnknown = static_cast<ole::Unknown*>(nullptr);
        // The void* is cast back to the type it was requested as and only then converted to
        // Unknown*, so the language applies any pointer adjustment between that role and its base;
        // the counter's own interface takes the Dispatch branch.
        if (iid == ole::Unknown::kIid)
            asUnknown = static_cast<ole::Unknown*>(p);
        else if (iid == ole::EventSource::kIid)
            asUnknown = static_cast<ole::EventSource*>(p);
        else if (iid == ole::PersistPropertyBag::kIid)
            asUnknown = static_cast<ole::PersistPropertyBag*>(p);
        else
            asUnknown = static_cast<ole::Dispatch*>(p);
        void* identity = nullptr;
        ASSERT_EQ(asUnknown->QueryInterface(ole::Unknown::kIid, &identity), ole::S_OK);
        // The IUnknown pointer reached from any role equals the one from counter.Get(), which is
        // what lets two pointers be compared as the same object.
        EXPECT_EQ(identity, static_cast<void*>(self));
        // Both references taken in this iteration are released, bringing the count back to 1
        // before the next role.
        static_cast<ole::Unknown*>(identity)->Release();
        asUnknown->Release();
        EXPECT_EQ(counter->RefCount(), 1u);
    }
}

TEST_F(ObjectTest, UnknownInterfacesAreRefusedWithoutThrowing) {
    auto counter = core::MakeRef<Counter>();
    // p starts non-null so the test can see that a refused query clears the out-pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(counter->QueryInterface(kStranger, &p), ole::E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(counter->QueryInterface(ole::ClassFactory::kIid, &p), ole::E_NOINTERFACE);
    // A null out-pointer gives E_POINTER, even for an interface the object has.
    EXPECT_EQ(counter->QueryInterface(ole::Dispatch::kIid, nullptr), ole::E_POINTER);
    EXPECT_EQ(counter->RefCount(), 1u);
    // QueryAs yields a smart pointer that is empty on refusal; each temporary dies at the end of
    // its statement, so the count is 1 again afterwards.
    EXPECT_FALSE(counter->QueryAs<ole::ClassFactory>());
    EXPECT_TRUE(counter->QueryAs<ole::Dispatch>());
    EXPECT_EQ(counter->RefCount(), 1u);
}

TEST_F(ObjectTest, FactoryCountsItselfItsObjectsAndLocksAgainstItsModule) {
    ole::ModuleCounter module;
    {
        auto factory = ole::MakeClassFactory(&ole::CreateObjectOf<Counter>, &module);
        // The factory is itself one of the module's objects.
        EXPECT_EQ(module.Objects(), 1);  // the factory itself

        auto made = factory->Create<ole::Dispatch>();
        ASSERT_TRUE(made.Ok());
        EXPECT_EQ(module.Objects(), 2);
        EXPECT_EQ((*made)->RefCount(), 1u);

        // An interface the object lacks: nothing is handed out and nothing stays alive.
        void* p = nullptr;
        // The object built for a refused request is not kept: the module still counts only the
        // factory and made.
        EXPECT_EQ(factory->CreateInstance(kStranger, &p), ole::E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(module.Objects(), 2);
        // Create<T> reports the refusal as kErrCantCreateObject rather than the raw status.
        auto refused = factory->Create<ole::ClassFactory>();
        ASSERT_FALSE(refused.Ok());
        EXPECT_EQ(refused.GetError().Number(), core::kErrCantCreateObject);

        EXPECT_EQ(factory->LockServer(true), ole::S_OK);
        // Dropping the last reference to made's object takes the count from 2 to 1, the factory;
        // the lock keeps the module in use.
        made.Value().Reset();
        EXPECT_EQ(module.Objects(), 1);
        EXPECT_TRUE(module.InUse());
        EXPECT_EQ(factory->LockServer(false), ole::S_OK);
        // A second unlock with no lock left is E_UNEXPECTED.
        EXPECT_EQ(factory->LockServer(false), ole::E_UNEXPECTED);  // unbalanced unlock
    }
    // Leaving the block destroyed the factory, so no objects remain and no lock is held.
    EXPECT_EQ(module.Objects(), 0);
    EXPECT_FALSE(module.InUse());
}

TEST_F(ObjectTest, FactoryTurnsACreatorFailureIntoAStatus) {
    // A creator that throws std::bad_alloc comes back as E_OUTOFMEMORY; the exception does not
    // leave CreateInstance.
    auto factory = ole::MakeClassFactory([]() -> ole::UnknownPtr { throw std::bad_alloc(); });
    void* p = nullptr;
    EXPECT_EQ(factory->CreateInstance(ole::Unknown::kIid, &p), ole::E_OUTOFMEMORY);
    // A creator that returns null makes Create fail too.
    auto empty = ole::MakeClassFactory([]() -> ole::UnknownPtr { return nullptr; });
    EXPECT_FALSE(empty->Create<ole::Unknown>().Ok());
}

}  // namespace
