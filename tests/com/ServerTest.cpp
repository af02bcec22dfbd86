/*
 * Loads the test server library with dlopen, as the registration tool does, and drives it through
 * its exported entry points: registering and unregistering class, ProgID, interface and
 * type-library keys, creating objects by ProgID or CLSID through the program's loader, calling
 * them and hearing their events by dispatch, persisting them into the program's bags, and the
 * rules for unloading. The fixture starts each test from an unregistered store and, in TearDown,
 * checks that the library holds no live objects or open keys before closing it. The last test runs
 * the registration tool as a child process and checks its exit codes.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <new>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "TestClasses.h"
#include "ole/ClassRegistry.h"
#include "ole/ComServer.h"
#include "ole/Events.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"
#include "ole/ServerExports.h"
#include "registry/Registry.h"

// environ is handed to posix_spawn so the child tool sees this process's environment.
extern char** environ;

namespace {

using comtest::KeyExists;
using comtest::ReadValue;
using core::Variant;

const std::string kCounterKey = "CLSID\\" + comtest::kClsidCounter.ToString();
const std::string kNoteKey = "CLSID\\" + comtest::kClsidNote.ToString();
const std::string kLibKey = "TypeLib\\" + comtest::kLibId.ToString();

// realpath gives the absolute, resolved path that registration writes, so comparisons with the
// stored InprocServer32 value match; if it fails, the build path is used as given.
std::string ServerPath() {
    char resolved[PATH_MAX];
    return realpath(LQ_TEST_SERVER, resolved) ? resolved : LQ_TEST_SERVER;
}

// The library opened directly, as the registration tool does, plus its test probes.
class ServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // RTLD_LOCAL keeps the library's symbols out of the global namespace; they are reached
        // only through Sym.
        lib_ = dlopen(ServerPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib_, nullptr) << dlerror();
        register_ = Sym<LqDllRegisterServerFn>(ole::kDllRegisterServer);
        unregister_ = Sym<LqDllUnregisterServerFn>(ole::kDllUnregisterServer);
        canUnload_ = Sym<LqDllCanUnloadNowFn>(ole::kDllCanUnloadNow);
        getClassObject_ = Sym<LqDllGetClassObjectFn>(ole::kDllGetClassObject);
        // These two are test-only exports of the library counting its own live objects and open
        // registry keys.
        serverObjects_ = Sym<long (*)()>("LqTestServerObjects");
        serverOpenKeys_ = Sym<long (*)()>("LqTestServerOpenKeys");
        // Unregistering first removes whatever an earlier test or run left, so each test starts
        // with nothing registered.
        ASSERT_EQ(unregister_(), ole::S_OK);  // a clean start
    }
    void TearDown() override {
        EXPECT_EQ(unregister_(), ole::S_OK);
        EXPECT_EQ(serverObjects_(), 0) << "an object of the library is still alive";
        EXPECT_EQ(serverOpenKeys_(), 0) << "the library left a registry key open";
        EXPECT_EQ(registry::OpenKeyCount(), 0u);
        // The loader keeps libraries it opened for CreateObject; freeing them here must leave none
        // loaded before this fixture's own handle is closed.
        ole::FreeUnusedLibraries();
        EXPECT_EQ(ole::LoadedLibraryCount(), 0u);
        dlclose(lib_);
        EXPECT_EQ(ole::LiveObjectCount(), baseline_);
    }
    template <class F>
    F Sym(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(lib_, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    std::size_t baseline_ = ole::LiveObjectCount();
    void* lib_ = nullptr;
    LqDllRegisterServerFn register_ = nullptr;
    LqDllUnregisterServerFn unregister_ = nullptr;
    LqDllCanUnloadNowFn canUnload_ = nullptr;
    LqDllGetClassObjectFn getClassObject_ = nullptr;
    long (*serverObjects_)() = nullptr;
    long (*serverOpenKeys_)() = nullptr;
};

TEST_F(ServerTest, RegistrationWritesTheClassKeys) {
    ASSERT_EQ(register_(), ole::S_OK);
    // A second registration gives the same result as the first.
    ASSERT_EQ(register_(), ole::S_OK);  // registering again is harmless
    const std::string clsid = comtest::kClsidCounter.ToString();
    const std::string libid = comtest::kLibId.ToString();
    const std::string path = ServerPath();

    EXPECT_EQ(ReadValue("LqTest.Counter"), "Counter test control");
    EXPECT_EQ(ReadValue("LqTest.Counter\\CLSID"), clsid);
    EXPECT_EQ(ReadValue(kCounterKey), "Counter test control");
    // The default value is the library's absolute path as ServerPath resolves it.
    EXPECT_EQ(ReadValue(kCounterKey + "\\InprocServer32"), path);
    EXPECT_EQ(ReadValue(kCounterKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(ReadValue(kCounterKey + "\\ProgID"), "LqTest.Counter");
    EXPECT_EQ(ReadValue(kCounterKey + "\\VersionIndependentProgID"), "LqTest.Counter");
    EXPECT_EQ(ReadValue(kCounterKey + "\\TypeLib"), libid);
    EXPECT_EQ(ReadValue(kCounterKey + "\\Version"), "1.0");
    EXPECT_TRUE(KeyExists(kCounterKey + "\\Control"));
    EXPECT_TRUE(KeyExists(kCounterKey + "\\Programmable"));

    // The versioned ProgID and its version-independent name.
    EXPECT_EQ(ReadValue(kNoteKey), "Note");  // no help text: the class name describes it
    // Note is not a control, so it gets no Control key.
    EXPECT_FALSE(KeyExists(kNoteKey + "\\Control"));
    EXPECT_EQ(ReadValue(kNoteKey + "\\ProgID"), "LqTest.Note.1");
    EXPECT_EQ(ReadValue(kNoteKey + "\\VersionIndependentProgID"), "LqTest.Note");
    EXPECT_EQ(ReadValue("LqTest.Note.1\\CLSID"), comtest::kClsidNote.ToString());
    // CurVer under the version-independent ProgID names the versioned one; Counter's ProgID has no
    // version suffix, so both of its ProgID keys hold the same name.
    EXPECT_EQ(ReadValue("LqTest.Note\\CurVer"), "LqTest.Note.1");

    const std::string iface = "Interface\\" + comtest::kIidCounter.ToString();
    EXPECT_EQ(ReadValue(iface), "_Counter");
    EXPECT_EQ(ReadValue(iface + "\\TypeLib"), libid);
    EXPECT_EQ(ReadValue(iface + "\\TypeLib", "Version"), "1.0");
    EXPECT_EQ(ReadValue("Interface\\" + comtest::kIidCounterEvents.ToString()), "__Counter");

    EXPECT_EQ(ReadValue(kLibKey + "\\1.0"), "Component model test library");
    EXPECT_EQ(ReadValue(kLibKey + "\\1.0\\0\\linux"), path);
    EXPECT_EQ(ReadValue(kLibKey + "\\1.0\\FLAGS"), "0");
    // HELPDIR is the library path cut at its last '/', so "/x/y/lib.so" gives "/x/y".
    EXPECT_EQ(ReadValue(kLibKey + "\\1.0\\HELPDIR"), path.substr(0, path.rfind('/')));
}

TEST_F(ServerTest, ARegistrationThatFailsPartWayLeavesTheStoreAsItWas) {
    // This program's own module of the library's classes, whose second class cannot be described
    // (as when memory runs out): the first class's keys are written by then.
    ole::ServerModule broken(
        {ole::ServerClassOf<comtest::Counter>(),
         {[]() -> const ole::ClassInfo& { throw std::bad_alloc(); }, nullptr}});
    const std::string path = ServerPath();
    ASSERT_EQ(register_(), ole::S_OK);
    // The failed attempt must leave every key of the library's registration as it was: each check
    // below compares a stored value with the library's path.
    EXPECT_EQ(broken.RegisterServer(), ole::E_OUTOFMEMORY);
    // The library's registration is still whole and still names the library.
    EXPECT_EQ(ReadValue(kCounterKey + "\\InprocServer32"), path);
    EXPECT_EQ(ReadValue("LqTest.Counter\\CLSID"), comtest::kClsidCounter.ToString());
    EXPECT_EQ(ReadValue(kNoteKey + "\\InprocServer32"), path);
    EXPECT_EQ(ReadValue(kLibKey + "\\1.0\\0\\linux"), path);

    // Into a store without it, nothing at all is written.
    ASSERT_EQ(unregister_(), ole::S_OK);
    // Registration is all or nothing: the first class's keys, already written when the second
    // class fails, are removed again.
    EXPECT_EQ(broken.RegisterServer(), ole::E_OUTOFMEMORY);
    for (const std::string& absent :
         {kCounterKey, std::string("LqTest.Counter"), kLibKey,
          "Interface\\" + comtest::kIidCounter.ToString()})
        EXPECT_FALSE(KeyExists(absent)) << absent;
    // The rolled-back registration has also closed every key it opened.
    EXPECT_EQ(registry::OpenKeyCount(), 0u);
}

TEST_F(ServerTest, UnregistrationRemovesWhatRegistrationWrote) {
    ASSERT_EQ(register_(), ole::S_OK);
    // Keys others add below the class (the safety categories, for one) go with it.
    comtest::WriteValue(
        kCounterKey + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "");
    // A ProgID that now names another class belongs to that class and stays.
    comtest::WriteValue("LqTest.Note.1\\CLSID", "{2F6A5BEB-2980-4E78-924C-2299498B5C86}");
    // Another version of the type library stays, and so does its parent key.
    comtest::WriteValue(kLibKey + "\\2.0", "a newer version");

    // Unregistration deletes the class key's whole tree, including the category key added above,
    // but keeps LqTest.Note.1 because its CLSID value no longer names Note, and removes only
    // version 1.0 of the type library, keeping its parent key for 2.0.
    ASSERT_EQ(unregister_(), ole::S_OK);
    for (const std::string& gone :
         {kCounterKey, kNoteKey, std::string("LqTest.Counter"), std::string("LqTest.Note"),
          "Interface\\" + comtest::kIidCounter.ToString(),
          "Interface\\" + comtest::kIidCounterEvents.ToString(),
          "Interface\\" + comtest::kIidNote.ToString(), kLibKey + "\\1.0"}) {
        EXPECT_FALSE(KeyExists(gone)) << gone;
    }
    EXPECT_TRUE(KeyExists("LqTest.Note.1\\CLSID"));
    EXPECT_EQ(ReadValue(kLibKey + "\\2.0"), "a newer version");
    EXPECT_EQ(unregister_(), ole::S_OK);  // unregistering twice is harmless
    // Removes the keys this test wrote that unregistration kept.
    comtest::DeleteKeyTree("LqTest.Note.1");
    comtest::DeleteKeyTree(kLibKey);
}

TEST_F(ServerTest, CreatesByProgIdThroughTheLoadedLibraryAndCallsByDispatch) {
    ASSERT_EQ(register_(), ole::S_OK);
    {
        // ProgID lookup ignores case: the registered name is "LqTest.Counter".
        auto made = ole::CreateObject("lqtest.counter");
        ASSERT_TRUE(made.Ok()) << made.GetError().Description();
        ole::DispatchPtr counter = *made;
        EXPECT_EQ(ole::LoadedLibraryCount(), 1u);
        // The platform is one shared copy, so the library's object is counted with the program's.
        EXPECT_EQ(ole::LiveObjectCount(), baseline_ + 1);
        EXPECT_EQ(serverObjects_(), 1);
        // S_FALSE from DllCanUnloadNow means an object of the library is still alive.
        EXPECT_EQ(canUnload_(), ole::S_FALSE);

        // The string "5" is converted to the numeric property; Add then changed Count from 5 to
        // the 11 it returns, as the later reads of Count show.
        ASSERT_FALSE(counter->Let("Count", "5"));
        auto sum = counter->Call("Add", {2, 3});
        ASSERT_TRUE(sum.Ok());
        EXPECT_EQ(*sum, Variant(11));
        EXPECT_EQ(*counter->Get("Version"), Variant("1.0"));
        // A missing argument is kErrWrongArgCount; an unknown member name is kErrNotSupported.
        EXPECT_EQ(counter->Call("Add").GetError().Number(), core::kErrWrongArgCount);
        EXPECT_EQ(counter->Get("Nope").GetError().Number(), core::kErrNotSupported);
        EXPECT_EQ(counter->GetTypeInfo()->name, "Counter");

        // Events from the library reach a sink of the program, by-reference arguments included.
        auto source = counter->QueryAs<ole::EventSource>();
        ASSERT_TRUE(source);
        std::vector<std::string> heard;
        // SinkByName maps each incoming event to its member in the type info; setting args[1] to
        // true writes into a by-reference argument that the library reads back once the event
        // returns.
        source->Advise(ole::SinkByName(*counter->GetTypeInfo(),
                                       [&](const ole::MemberInfo& e, std::span<Variant> args) {
                                           heard.push_back(e.name);
                                           if (e.name == "BeforeChange") args[1] = true;
                                       }));
        ASSERT_FALSE(counter->Let("Count", 1));
        EXPECT_EQ(heard, (std::vector<std::string>{"BeforeChange"}));
        // Count stays 11 because the library dropped the change after the sink set args[1].
        EXPECT_EQ(*counter->Get("Count"), Variant(11));  // the sink cancelled

        // Its persistence fills a bag of the program.
        auto persist = counter->QueryAs<ole::PersistPropertyBag>();
        ASSERT_TRUE(persist);
        ole::PropertyBag bag;
        ASSERT_FALSE(persist->SaveProperties(bag));
        // Only Count differs from its declared default, so the bag gets one entry.
        ASSERT_EQ(bag.Size(), 1u);
        EXPECT_EQ(*bag.ReadProperty("count"), Variant(11));

        // A second class, by its version-independent ProgID, and a class by "{clsid}".
        auto note = ole::CreateObject("LqTest.Note");
        ASSERT_TRUE(note.Ok()) << note.GetError().Description();
        // The library counts the counter and this note: 2.
        EXPECT_EQ(*(*note)->Get("LiveObjects"), Variant(2));  // counted inside the library
        auto again = ole::CreateObject(comtest::kClsidNote.ToString());
        ASSERT_TRUE(again.Ok());
        // Three objects now: counter, note and again.
        EXPECT_EQ(serverObjects_(), 3);
        EXPECT_EQ(ole::LoadedLibraryCount(), 1u);  // loaded once, kept loaded
        // The CLSID maps back to the versioned ProgID, not the version-independent one.
        EXPECT_EQ(*ole::ProgIdFromClsid(comtest::kClsidNote), "LqTest.Note.1");

        ole::FreeUnusedLibraries();
        EXPECT_EQ(ole::LoadedLibraryCount(), 1u);  // objects alive: it stays
    }
    // Leaving the block released all three objects, so the library now answers S_OK and the next
    // FreeUnusedLibraries unloads it.
    EXPECT_EQ(serverObjects_(), 0);
    EXPECT_EQ(canUnload_(), ole::S_OK);
    ole::FreeUnusedLibraries();
    EXPECT_EQ(ole::LoadedLibraryCount(), 0u);
}

TEST_F(ServerTest, ObjectsOfTheLibraryTravelInVariants) {
    ASSERT_EQ(register_(), ole::S_OK);
    auto counter = ole::CreateObject(comtest::kCounterProgId);
    ASSERT_TRUE(counter.Ok());
    // An object made in the library, held by a Variant of the program, reached by dispatch.
    const Variant held((*counter));
    auto again = ole::ToDispatch(held);
    ASSERT_TRUE(again.Ok());
    // The Variant holds the object itself: ToDispatch hands back the same pointer.
    EXPECT_EQ(again->Get(), counter->Get());

    // A picture made in the program, kept by the library's object and handed back.
    auto picture = ole::Picture::Empty();
    ASSERT_FALSE((*counter)->Set("Picture", Variant(picture)));
    {
        auto back = (*counter)->Get("Picture");
        ASSERT_TRUE(back.Ok());
        // Set stores a reference to the program's picture, and Get returns that same object.
        EXPECT_EQ(back->ObjectPtr(), picture.Get());
    }
    // A counter is no picture, so setting it is a type mismatch.
    EXPECT_EQ((*counter)->Set("Picture", Variant(*counter)).Number(), core::kErrTypeMismatch);
    ASSERT_FALSE((*counter)->Set("Picture", Variant::Nothing()));
    // Setting Nothing released the library's reference, leaving only picture's own.
    EXPECT_EQ(picture->RefCount(), 1u);
}

TEST_F(ServerTest, FactoriesAndLocksKeepTheLibraryInUse) {
    void* p = nullptr;
    // A null CLSID pointer is E_POINTER.
    EXPECT_EQ(getClassObject_(nullptr, &ole::ClassFactory::kIid, &p), ole::E_POINTER);
    const core::Guid stranger = core::MakeGuid("{D7F6A8EB-2F58-4683-A6FF-28F319DD8353}");
    // An unknown class is CLASS_E_CLASSNOTAVAILABLE, with the out-pointer left null.
    EXPECT_EQ(getClassObject_(&stranger, &ole::ClassFactory::kIid, &p),
              ole::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);
    // A known class asked for an interface its factory lacks is E_NOINTERFACE.
    EXPECT_EQ(getClassObject_(&comtest::kClsidCounter, &stranger, &p), ole::E_NOINTERFACE);
    // None of the failed calls left anything alive, so the library may still unload.
    EXPECT_EQ(canUnload_(), ole::S_OK);

    ASSERT_EQ(getClassObject_(&comtest::kClsidCounter, &ole::ClassFactory::kIid, &p), ole::S_OK);
    // Adopt takes over the reference DllGetClassObject added without adding another, so Reset
    // releases the factory.
    auto factory = ole::ClassFactoryPtr::Adopt(static_cast<ole::ClassFactory*>(p));
    EXPECT_EQ(canUnload_(), ole::S_FALSE);  // the factory itself counts
    EXPECT_EQ(factory->LockServer(true), ole::S_OK);
    factory.Reset();
    // The lock alone keeps the library in use; unlocking needs a factory, so a new one is fetched.
    EXPECT_EQ(canUnload_(), ole::S_FALSE);  // locked
    ASSERT_EQ(getClassObject_(&comtest::kClsidCounter, &ole::ClassFactory::kIid, &p), ole::S_OK);
    factory = ole::ClassFactoryPtr::Adopt(static_cast<ole::ClassFactory*>(p));
    EXPECT_EQ(factory->LockServer(false), ole::S_OK);
    factory.Reset();
    // With the factory released and the lock gone, the library may unload again.
    EXPECT_EQ(canUnload_(), ole::S_OK);
}

TEST_F(ServerTest, CreationFailuresAreError429WithTheReason) {
    ASSERT_EQ(register_(), ole::S_OK);
    const std::string fake = "{D7F6A8EB-2F58-4683-A6FF-28F319DD8353}";
    const std::string fakeKey = "CLSID\\" + fake;
    Dl_info libc{};
    // dladdr on dlopen gives the file of the library that defines it: a real shared library that
    // exports no DllGetClassObject.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &libc), 0);

    struct Case {
        std::string inproc;  // empty: no InprocServer32 key
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"", "not registered"},
        {"liblq_com_testserver.so", "not absolute"},
        {"/nonexistent/libnothing.so", "no such library"},
        {libc.dli_fname, "DllGetClassObject"},         // a real library that serves no classes
        {ServerPath(), "does not provide the class"},  // the server, but not this class
    };
    // The ProgID stays for every case; the CLSID key is deleted and rebuilt each time, so no
    // InprocServer32 value carries over between cases.
    comtest::WriteValue("LqTest.Fake\\CLSID", fake);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inproc);
        comtest::DeleteKeyTree(fakeKey);
        if (!c.inproc.empty()) comtest::WriteValue(fakeKey + "\\InprocServer32", c.inproc);
        auto r = ole::CreateObject("LqTest.Fake");
        ASSERT_FALSE(r.Ok());
        EXPECT_EQ(r.GetError().Number(), core::kErrCantCreateObject);
        EXPECT_NE(r.GetError().Description().find(c.reason), std::string::npos)
            << r.GetError().Description();
    }
    comtest::DeleteKeyTree(fakeKey);
    comtest::DeleteKeyTree("LqTest.Fake");

    // An unregistered ProgID, an empty name, a CLSID key path ("CLSID\\LqTest.Counter") rather
    // than a ProgID, a control character, and braces around text that is no GUID all fail with the
    // same error.
    for (const char* name : {"LqTest.Unknown", "",
                             "CLSID\\"
                             "LqTest.Counter",
                             "Bad\x01Name", "{not-a-guid-at-all-but-thirty-eight-c}"}) {
        auto r = ole::CreateObject(name);
        ASSERT_FALSE(r.Ok()) << name;
        EXPECT_EQ(r.GetError().Number(), core::kErrCantCreateObject) << name;
    }
    EXPECT_EQ(ole::LoadedLibraryCount(), 1u);  // only the test server stayed loaded
}

// Runs argv[0] as a path (posix_spawn does no PATH search), waits for it and returns its exit
// code, or -1 if it could not be started or did not exit normally, as when killed by a signal.
int RunTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // posix_spawn takes char* const[], hence the const_cast on each argument string.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(ServerTest, TheRegistrationToolCallsTheEntryPoints) {
    const std::string tool = LQ_REGSVR;
    EXPECT_EQ(RunTool({tool, "-s", LQ_TEST_SERVER}), 0);
    // The tool registered the library under the same resolved path as register_ does.
    EXPECT_EQ(ReadValue(kCounterKey + "\\InprocServer32"), ServerPath());
    EXPECT_EQ(ReadValue("LqTest.Counter\\CLSID"), comtest::kClsidCounter.ToString());
    EXPECT_EQ(RunTool({tool, "-u", "-s", LQ_TEST_SERVER}), 0);
    EXPECT_FALSE(KeyExists(kCounterKey));
    EXPECT_FALSE(KeyExists("LqTest.Counter"));

    // Exit code 2 means missing or unknown arguments; 1 means the library could not be loaded or
    // lacks the entry point.
    EXPECT_EQ(RunTool({tool}), 2);
    EXPECT_EQ(RunTool({tool, "-x", LQ_TEST_SERVER}), 2);
    EXPECT_EQ(RunTool({tool, "-s", "/nonexistent/lib.so"}), 1);
    Dl_info libc{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &libc), 0);
    EXPECT_EQ(RunTool({tool, "-s", libc.dli_fname}), 1);  // no DllRegisterServer there
}

}  // namespace
