/*
 * Checks how classes registered in the program are found, created and revoked, and how a failed
 * lookup explains itself. Classes can be created by ProgID in any letter case or by CLSID text,
 * and an in-code class is used ahead of registry entries for the same names. Failures are covered
 * too: a library path naming a FIFO is refused without opening it, an unreadable store is named in
 * the error, and a class without automation is refused by CreateObject. Registrations and registry
 * keys are process-wide, so each test revokes its cookie and deletes the keys it wrote.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "RegistryFixture.h"
#include "TestClasses.h"
#include "Watchdog.h"
#include "ole/ClassRegistry.h"
#include "registry/Registry.h"

namespace {

using core::Variant;

TEST(ClassRegistry, ClassesRegisteredInCodeAreCreatedByProgIdAndClsid) {
    // Taken before registering, so objects left by other tests do not upset the counts below.
    const std::size_t baseline = ole::LiveObjectCount();
    // The cookie is the only handle RevokeClass accepts, and zero would mean registration failed.
    const std::uint32_t cookie = ole::RegisterClass<comtest::Counter>();
    ASSERT_NE(cookie, 0u);
    {
        // The upper-case, lower-case and braced CLSID spellings must all reach the same class, so
        // ProgID lookup ignores case.
        for (const std::string& name :
             {std::string("LQTEST.COUNTER"), std::string("lqtest.counter"),
              comtest::kClsidCounter.ToString()}) {
            auto made = ole::CreateObject(name);
            ASSERT_TRUE(made.Ok()) << name << ": " << made.GetError().Description();
            // Let returns an Error that tests false on success.
            ASSERT_FALSE((*made)->Let("Caption", name));
            EXPECT_EQ(*(*made)->Get("Caption"), Variant(name));
            // Each loop pass releases the previous object, so only the registered factory and the
            // current object are alive.
            EXPECT_EQ(ole::LiveObjectCount(), baseline + 2);  // the factory and the object
        }
        // Any spelling maps to the CLSID, but the reverse lookup gives back the ProgID as
        // registered.
        EXPECT_EQ(*ole::ClsidFromProgId("LqTest.Counter"), comtest::kClsidCounter);
        EXPECT_EQ(*ole::ProgIdFromClsid(comtest::kClsidCounter), "LqTest.Counter");
        auto unknown = ole::CreateInstance(comtest::kClsidCounter);
        ASSERT_TRUE(unknown.Ok());
        EXPECT_TRUE((*unknown)->QueryAs<ole::EventSource>());
        EXPECT_EQ(ole::LoadedLibraryCount(), 0u);  // nothing was loaded for it
    }
    EXPECT_TRUE(ole::RevokeClass(cookie));
    // A cookie works once; revoking it a second time reports failure.
    EXPECT_FALSE(ole::RevokeClass(cookie));
    // Revoking releases the factory, which brings the count back to the baseline.
    EXPECT_EQ(ole::LiveObjectCount(), baseline);

    auto gone = ole::CreateObject("LqTest.Counter");
    ASSERT_FALSE(gone.Ok());
    EXPECT_EQ(gone.GetError().Number(), core::kErrCantCreateObject);
    EXPECT_FALSE(ole::ClsidFromProgId("LqTest.Counter").Ok());
}

TEST(ClassRegistry, ClassesRegisteredInCodeComeBeforeTheRegistry) {
    // The registry names a library that cannot be loaded; the program's own class wins.
    comtest::WriteValue("LqTest.Counter\\CLSID", comtest::kClsidCounter.ToString());
    comtest::WriteValue("CLSID\\" + comtest::kClsidCounter.ToString() + "\\InprocServer32",
                        "/nonexistent/lib.so");
    const std::uint32_t cookie = ole::RegisterClass<comtest::Counter>();
    // The registry points at a library that does not exist, yet creation succeeds because the
    // in-code class is tried first.
    EXPECT_TRUE(ole::CreateObject("LqTest.Counter").Ok());
    ole::RevokeClass(cookie);
    auto r = ole::CreateObject("LqTest.Counter");
    ASSERT_FALSE(r.Ok());
    // Once revoked, lookup falls through to the registry, and the error text names the library it
    // could not load.
    EXPECT_NE(r.GetError().Description().find("/nonexistent/lib.so"), std::string::npos);
    comtest::DeleteKeyTree("LqTest.Counter");
    comtest::DeleteKeyTree("CLSID\\" + comtest::kClsidCounter.ToString());
}

// dlopen opens with a blocking open: a FIFO with no writer named as the library would hold the
// program for ever.
TEST(ClassRegistry, ALibraryPathNamingAFifoIsRefusedWithoutWaiting) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs from sharing one directory.
    const fs::path dir = fs::temp_directory_path() / ("lq-fifo-lib-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "libfifo.so";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Recorded so the test can prove no library was added.
    const std::size_t loaded = ole::LoadedLibraryCount();
    const std::string clsidKey = "CLSID\\" + comtest::kClsidCounter.ToString();
    comtest::WriteValue("LqTest.Counter\\CLSID", comtest::kClsidCounter.ToString());
    comtest::WriteValue(clsidKey + "\\InprocServer32", fifo.string());
    {
        // Scoped to this block so only the CreateObject call runs under it.
        testsupport::Watchdog watchdog(std::chrono::seconds(30), "loading a FIFO as a library");
        auto r = ole::CreateObject("LqTest.Counter");
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.GetError().Number(), core::kErrCantCreateObject);
        // The message shows the path was rejected for its file type instead of being opened.
        EXPECT_NE(r.GetError().Description().find(fifo.string() + " is not a regular file"),
                  std::string::npos)
            << r.GetError().Description();
    }
    EXPECT_EQ(ole::LoadedLibraryCount(), loaded);
    comtest::DeleteKeyTree("LqTest.Counter");
    comtest::DeleteKeyTree(clsidKey);
    fs::remove_all(dir);
}

// A store that cannot be read holds no classes; the user is told why, not that none is there.
TEST(ClassRegistry, AStoreThatCannotBeReadIsNamedWhenAClassIsNotFound) {
    namespace fs = std::filesystem;
    // Kept so the real store can be restored after the test.
    const std::string kept = registry::StorePath();
    const fs::path folder = fs::temp_directory_path() / ("lq-store-dir-" + std::to_string(::getpid()));
    fs::create_directories(folder);  // a folder where the store's file should be
    setenv("LQ_REGISTRY", folder.c_str(), 1);
    // Called after each setenv so the changed LQ_REGISTRY is picked up.
    registry::Reset();
    auto r = ole::CreateObject("LqTest.Counter");
    // Restored before any ASSERT, since a failing ASSERT returns from the test and would leave the
    // store pointing at the folder.
    setenv("LQ_REGISTRY", kept.c_str(), 1);
    registry::Reset();
    fs::remove_all(folder);
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.GetError().Number(), core::kErrCantCreateObject);
    // Only the text up to the colon is checked; the system's reason after it is left open.
    EXPECT_NE(r.GetError().Description().find("no class is registered as LqTest.Counter: cannot "
                                              "open the registry store " + folder.string() + ": "),
              std::string::npos)
        << r.GetError().Description();
}

TEST(ClassRegistry, AClassThatIsNotAutomationIsRefusedByCreateObject) {
    // Plain derives only from Unknown, so it has no dispatch interface.
    struct Plain : ole::Unknown {};
    const core::Guid clsid = core::MakeGuid("{2F6A5BEB-2980-4E78-924C-2299498B5C86}");
    // The explicit overload gives the CLSID, ProgID and factory directly, unlike the template form
    // used above.
    const auto cookie = ole::RegisterClass(clsid, "LqTest.Plain",
                                           ole::MakeClassFactory(&ole::CreateObjectOf<Plain>));
    auto r = ole::CreateObject("LqTest.Plain");
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.GetError().Number(), core::kErrNoAutomation);
    // CreateInstance does not need automation, so the same class is still made.
    EXPECT_TRUE(ole::CreateInstance(clsid).Ok());
    ole::RevokeClass(cookie);
}

}  // namespace
