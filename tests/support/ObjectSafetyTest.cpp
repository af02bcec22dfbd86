// Safety declarations: the component categories in the registry store, and the safety options a
// script host reads through a control's IObjectSafety.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RegistryKeys.h"
#include "ole/ClassBuilder.h"
#include "ole/ClassRegistry.h"
#include "ole/Dispatch.h"
#include "ole/DispatchObject.h"
#include "registry/Registry.h"
#include "support/ObjectSafety.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SubKeys;

constexpr ole::Guid kSafeThingClsid = core::MakeGuid("{5E0C41B2-7A3D-4F19-8B62-C1D0E4F7A311}");
constexpr ole::Guid kSafeThingIid = core::MakeGuid("{5E0C41B2-7A3D-4F19-8B62-C1D0E4F7A312}");

// A control class's safety side alone: it declares its categories when it is initialised.
class SafeThing : public ole::DispatchObject, public support::SafeControl {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def = ole::ClassBuilder<SafeThing>("SafeThing")
                                             .Clsid(kSafeThingClsid)
                                             .ProgId("SupportTest.SafeThing")
                                             .Interface("_SafeThing", kSafeThingIid)
                                             .Build();
        return def;
    }
    SafeThing() : DispatchObject(Class()) {
        const std::string braced = kSafeThingClsid.ToString();
        // ToString gives the GUID in braces; substr drops the first and last character to pass the
        // bare form.
        support::RegisterSafeCategories(braced.substr(1, braced.size() - 2));
    }
    ole::HRESULT QueryInterface(const ole::Guid& iid, void** out) override {
        // A null out pointer is refused before any interface is matched.
        if (!out) return ole::E_POINTER;
        // IObjectSafety is offered here; every other interface is left to the dispatch base.
        if (iid == ole::ObjectSafety::kIid) return Offer<ole::ObjectSafety>(this, out);
        return DispatchObject::QueryInterface(iid, out);
    }
};

// The registry path counts as having a value only if its default value can be queried.
bool HasAnyValue(const std::string& path) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != 0)
        return false;
    win::DWORD size = 0;
    // A null value name asks for the key's default value; only its size is read, so a zero result
    // means it exists.
    const bool any = win::RegQueryValueExA(key, nullptr, nullptr, nullptr, nullptr, &size) == 0;
    win::RegCloseKey(key);
    return any;
}

class ObjectSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The other tests of this program keep their store, with the image library in it.
        if (const char* store = std::getenv("LQ_REGISTRY")) saved_ = store;
        // The folder name includes the process id, so parallel test processes get separate stores.
        dir_ = fs::temp_directory_path() / ("lq-safety-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        UseStore(dir_ / "registry.db");
        // The static initialiser runs once per process, so the class is registered only once
        // however many tests run.
        static const bool registered = [] {
            ole::RegisterClass<SafeThing>();
            return true;
        }();
        (void)registered;
    }
    void TearDown() override {
        // An empty saved value is treated as unset, so the variable is removed instead of being
        // set to "".
        if (saved_.empty()) unsetenv("LQ_REGISTRY");
        else setenv("LQ_REGISTRY", saved_.c_str(), 1);
        registry::Reset();
        fs::remove_all(dir_);
    }
    static void UseStore(const fs::path& path) {
        setenv("LQ_REGISTRY", path.c_str(), 1);
        // Reset follows each change of LQ_REGISTRY so later registry calls work on the new path.
        registry::Reset();
    }
    static ole::UnknownPtr Create() {
        auto made = ole::CreateObject("SupportTest.SafeThing");
        EXPECT_TRUE(made) << made.GetError().Description();
        // On failure the expectation records the error and a null pointer is returned, so callers
        // fail at their own ASSERT.
        return made ? ole::UnknownPtr(made->Get()) : nullptr;
    }

    fs::path dir_;
    std::string saved_;
};

const std::string kCategories =
    "CLSID\\{5E0C41B2-7A3D-4F19-8B62-C1D0E4F7A311}\\Implemented Categories";

TEST_F(ObjectSafetyTest, InitialisingDeclaresBothCategoriesAsBareKeysOnceAndForAll) {
    EXPECT_TRUE(SubKeys(kCategories).empty());
    // Creating the object three times must still leave exactly the two category keys, with no
    // duplicates.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Create());
        EXPECT_EQ(SubKeys(kCategories),
                  (std::vector<std::string>{"{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
                                            "{7DD95802-9882-11CF-9FA9-00AA006C42C4}"}));
        for (const std::string& catid : SubKeys(kCategories))
            EXPECT_FALSE(HasAnyValue(kCategories + "\\" + catid)) << catid;
        // Each registration must close every key it opened.
        EXPECT_EQ(registry::OpenKeyCount(), 0u) << "a key was left open";
    }
}

TEST_F(ObjectSafetyTest, AStoreThatCannotBeWrittenIsPassedOverSilently) {
    // The store's folder is a file: nothing can be created there.
    const fs::path blocker = dir_ / "not-a-folder";
    std::ofstream(blocker) << "x";
    // The store's path runs through a regular file, so the store can never be created there.
    UseStore(blocker / "registry.db");
    ole::UnknownPtr thing = Create();
    ASSERT_TRUE(thing);
    EXPECT_TRUE(SubKeys(kCategories).empty());
    EXPECT_EQ(registry::OpenKeyCount(), 0u);
    // A failed registration must not stop the object from being created or from offering
    // IObjectSafety.
    EXPECT_TRUE(thing->QueryAs<ole::ObjectSafety>());
}

TEST_F(ObjectSafetyTest, ScriptHostsReadAndSetTheOptionsThroughTheInterface) {
    ole::UnknownPtr thing = Create();
    ASSERT_TRUE(thing);
    core::RefPtr<ole::ObjectSafety> safety = thing->QueryAs<ole::ObjectSafety>();
    ASSERT_TRUE(safety);

    const ole::Guid other = core::MakeGuid("{00000000-1111-2222-3333-444444444444}");
    struct Case {
        const ole::Guid* iid;
        ole::HRESULT get;
        // 99 is the start value of the out variable, so it shows that the call did not write
        // enabled.
        std::uint32_t enabled;  // 99: left as it was
        std::uint32_t setMask, setEnabled;
        ole::HRESULT set;
    };
    // The object reports supported options 3 for every iid. For IDispatch only enabled 1 can be
    // set, within mask 1 or 3. Enabling both bits, or clearing bit 1, fails, and so do the Set
    // calls listed for the persistence interfaces. An unknown iid gets E_NOINTERFACE from both
    // calls. A null iid returns S_OK but leaves enabled unwritten.
    const Case cases[] = {
        {&ole::Dispatch::kIid, ole::S_OK, 1, 1, 1, ole::S_OK},
        {&ole::Dispatch::kIid, ole::S_OK, 1, 3, 1, ole::S_OK},
        {&ole::Dispatch::kIid, ole::S_OK, 1, 3, 3, ole::E_FAIL},
        {&ole::Dispatch::kIid, ole::S_OK, 1, 1, 0, ole::E_FAIL},
        {&ole::kIidPersistStream, ole::S_OK, 2, 2, 2, ole::E_FAIL},
        {&ole::kIidPersistStorage, ole::S_OK, 2, 2, 2, ole::E_FAIL},
        {&ole::PersistPropertyBag::kIid, ole::S_OK, 2, 0, 0, ole::E_FAIL},
        {&other, ole::E_NOINTERFACE, 99, 1, 1, ole::E_NOINTERFACE},
        {nullptr, ole::S_OK, 99, 1, 1, ole::S_OK},
    };
    for (const Case& c : cases) {
        const std::string name = c.iid ? c.iid->ToString() : "null";
        std::uint32_t supported = 0, enabled = 99;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(c.iid, &supported, &enabled), c.get) << name;
        EXPECT_EQ(supported, 3u) << name;
        EXPECT_EQ(enabled, c.enabled) << name;
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(c.iid, c.setMask, c.setEnabled), c.set)
            << name << " " << c.setMask << "/" << c.setEnabled;
    }
    std::uint32_t enabled = 0;
    // A null supported pointer is refused with E_POINTER.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&ole::Dispatch::kIid, nullptr, &enabled),
              ole::E_POINTER);
}

}  // namespace
