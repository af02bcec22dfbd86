/*
 * Tests a Windows-style registry API whose keys and values live in a SQLite file named by the
 * LQ_REGISTRY environment variable. The fixture gives each test its own empty folder and store
 * path, and tests call registry::Reset so the next call opens the store afresh from disk. Helper
 * functions write and read keys through the API, inspect the file through separate SQLite
 * connections in forked children, and run checks as a user who cannot write the folder. The tests
 * cover case-insensitive lookup, value sizes, enumeration order, stale handles, nested
 * transactions, locking against other threads and processes, and how damaged, foreign, read-only,
 * unopenable or endlessly writing stores are reported.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Watchdog.h"
#include "registry/Registry.h"

namespace {
namespace fs = std::filesystem;
using namespace win;

// Fixture that gives every test a private store file and checks in TearDown that the test closed
// every key handle it opened.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so tests in one run, and runs in
        // separate processes, do not share a store file.
        dir_ = fs::temp_directory_path() / ("lq-reg-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Anything left under the same name by an earlier run is removed first, so each test
        // starts from a missing store file.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The overwrite flag 1 replaces any value from the previous test; Reset comes after it so
        // no store opened under the previous path stays in use.
        setenv("LQ_REGISTRY", (dir_ / "registry.db").c_str(), 1);
        registry::Reset();
    }
    void TearDown() override {
        // Each test must call RegCloseKey for every handle it got, including handles whose key was
        // deleted, or this check fails.
        EXPECT_EQ(registry::OpenKeyCount(), 0u) << "a key handle was left open";
        registry::Reset();
        fs::remove_all(dir_);
    }
    // Returns exactly `size` bytes as reported back by the query, so a stored terminating NUL is
    // part of the result; that is why tests compare with std::string("value", 6). Any nonzero
    // status, including ERROR_MORE_DATA for values over 256 bytes, gives "<missing>".
    static std::string QueryString(HKEY key, const char* name) {
        char buf[256] = {};
        DWORD size = sizeof buf, type = 0;
        if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) != 0)
            return "<missing>";
        return std::string(buf, size);
    }
    fs::path dir_;
};

// Creating a deep path also creates its parents, so the second call finds "clsid\{abc}" already
// there and reports REG_OPENED_EXISTING_KEY even though it is spelled in another case.
TEST_F(RegistryTest, CreatesOpensAndReportsDisposition) {
    HKEY k = 0;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ABC}\\InprocServer32", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
    RegCloseKey(k);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "clsid\\{abc}", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
    RegCloseKey(k);

    // Only the last component's case differs, and the open still succeeds: every part of a path is
    // matched without regard to case.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ABC}\\INPROCSERVER32", 0, KEY_READ, &k),
              ERROR_SUCCESS);
    RegCloseKey(k);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{XYZ}", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    // The other roots are separate trees.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "CLSID", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ValuesRoundTripWithSizes) {
    HKEY k = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Halcyrix", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k, nullptr), ERROR_SUCCESS);
    const char text[] = "caf\xE9";  // ANSI
    // sizeof text counts the four characters plus the NUL, so 5 bytes are stored under the default
    // value "".
    ASSERT_EQ(RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    const DWORD number = 0x12345678;
    ASSERT_EQ(RegSetValueExA(k, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);

    EXPECT_EQ(QueryString(k, nullptr), std::string(text, sizeof text));
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "COUNT", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    // A 2-byte buffer for a 4-byte value must give ERROR_MORE_DATA and set size to the 4 bytes
    // needed.
    BYTE small[2];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(k, "Count", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    DWORD back = 0;
    size = 4;
    EXPECT_EQ(RegQueryValueExA(k, "count", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(back, number);
    // After deletion the query with all out-pointers null reports ERROR_FILE_NOT_FOUND rather than
    // crashing or succeeding.
    EXPECT_EQ(RegDeleteValueA(k, "Count"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(k, "Count", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);

    // It is all still there when the store is opened again.
    registry::Reset();
    // Reopening after Reset with a lowercase path shows both the key and its default value were
    // stored on disk, not only held in memory.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\halcyrix", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(k, ""), std::string(text, sizeof text));
    RegCloseKey(k);
}

TEST_F(RegistryTest, EnumeratesAndDeletes) {
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        HKEY k = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string("Root\\") + name).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegCloseKey(k);
    }
    HKEY root = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Root", 0, KEY_READ, &root), ERROR_SUCCESS);
    std::string seen;
    char name[64];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof name;
        const LSTATUS st = RegEnumKeyExA(root, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (st == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(st, ERROR_SUCCESS);
        EXPECT_EQ(len, std::strlen(name));
        seen += std::string(name) + ",";
    }
    EXPECT_EQ(seen, "Alpha,beta,gamma,");  // case kept, order without regard to case
    // Three characters cannot hold "Alpha" and its NUL, so the first entry must come back as
    // ERROR_MORE_DATA.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyExA(root, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // A key that still has sub-keys is refused with ERROR_ACCESS_DENIED; deleting through the open
    // handle with another case then succeeds once and a repeat finds nothing.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Root"), ERROR_ACCESS_DENIED);  // has sub-keys
    EXPECT_EQ(RegDeleteKeyA(root, "ALPHA"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(root, "alpha"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(root);
}

// A handle stays valid as a handle after its key is deleted: writes through it give
// ERROR_FILE_NOT_FOUND, yet the first close succeeds and only a second close or later use gives
// ERROR_INVALID_HANDLE.
TEST_F(RegistryTest, BadHandlesFail) {
    HKEY k = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
    // The key was deleted under the open handle.
    const DWORD v = 1;
    EXPECT_EQ(RegSetValueExA(k, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(k, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_INVALID_HANDLE);
    HKEY out = 0;
    // A made-up handle value that was never returned by the API is expected to be refused with
    // ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegOpenKeyExA(0x1234, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
}

// Function-local static list of damage reports; the reporter lambdas have no captures, so they
// need this shared place, and tests clear it before each case they count.
std::vector<std::string>& Reports() {
    static std::vector<std::string> reports;
    return reports;
}

// A store with HKCU\\App\\Name = "value", closed again.
void MakeStore() {
    // ASSERT in a void helper only returns from MakeStore, so a failure here is recorded but the
    // calling test goes on.
    HKEY k = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "App", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                              nullptr), ERROR_SUCCESS);
    // Six bytes store "value" with its NUL, matching the comparisons with std::string("value", 6)
    // below.
    ASSERT_EQ(RegSetValueExA(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("value"), 6),
              ERROR_SUCCESS);
    RegCloseKey(k);
    registry::Reset();
}

// Keys and values through the API, for the cases below: HKCU\<path> with "v" = value.
LSTATUS WriteKey(const char* path, DWORD value) {
    // The first failing status is returned; the key is closed even when the value write fails, so
    // no handle is left for TearDown to find.
    HKEY k = 0;
    LSTATUS st = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &k, nullptr);
    if (st != ERROR_SUCCESS) return st;
    st = RegSetValueExA(k, "v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
    RegCloseKey(k);
    return st;
}

// The key's "v", or -1 when the key or the value is missing.
long ReadKey(const char* path) {
    HKEY k = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &k) != ERROR_SUCCESS) return -1;
    // size starts at 4 for the DWORD; the stored type is not checked, so only a missing key or
    // value, or a failing query, gives -1.
    DWORD v = 0, size = 4;
    const LSTATUS st = RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    RegCloseKey(k);
    return st == ERROR_SUCCESS ? static_cast<long>(v) : -1;
}

// What another process reads of HKCU\<name>: whether the key is there.
bool AnotherProcessSeesKey(const char* name) {
    // The child opens its own read-only connection, so it sees only what has been committed to the
    // file, never uncommitted writes in this process.
    const pid_t kid = fork();
    if (kid == 0) {
        // alarm(60) kills a child stuck on a lock; then WIFEXITED is false and the parent treats
        // the key as not seen.
        alarm(60);
        sqlite3* db = nullptr;
        sqlite3_open_v2(std::getenv("LQ_REGISTRY"), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        // The name is lowercased and compared with the folded column, mirroring the store's
        // case-insensitive names; a failed open or prepare leaves the step without a row, so the
        // answer is false.
        sqlite3_prepare_v2(db, "SELECT 1 FROM keys WHERE parent = 2 AND folded = lower(?)", -1, &s,
                           nullptr);
        sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
        const bool seen = sqlite3_step(s) == SQLITE_ROW;
        sqlite3_finalize(s);
        sqlite3_close(db);
        // _exit skips atexit handlers and stdio flushing, so the child does not run the parent's
        // test-framework cleanup or repeat its buffered output.
        _exit(seen ? 1 : 0);
    }
    int status = 0;
    waitpid(kid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Whole file as raw bytes; a missing file reads as an empty string.
std::string FileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SQL run on the store's file directly, as another program would.
void RunSql(const fs::path& db, const char* sql) {
    // A separate connection, not the registry's own, so the SQL acts on the file exactly as an
    // outside program's would; SQLite's error text is printed when it fails.
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &c), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(c);
}

// Runs `check` in a child process as a user who cannot write `folder`: as root, the child
// becomes nobody (root writes anywhere) and the folder and its files become nobody's; as anyone
// else the folder is made read-only. The child's findings come back as text ("" when all held);
// nothing when no such user can be made here.
std::optional<std::string> AsUserWhoCannotWrite(const fs::path& folder,
                                                const std::function<std::string()>& check) {
    // As root the folder and its files are handed to the unprivileged id so that, after chmod
    // 0555, even their owner cannot write the folder; a failing chown or chmod means no such user
    // can be made, giving nullopt.
    const bool root = geteuid() == 0;
    constexpr uid_t kNobody = 65534;
    if (root) {
        for (const auto& e : fs::directory_iterator(folder))
            if (chown(e.path().c_str(), kNobody, kNobody) != 0) return std::nullopt;
        if (chown(folder.c_str(), kNobody, kNobody) != 0) return std::nullopt;
    }
    if (chmod(folder.c_str(), 0555) != 0) return std::nullopt;
    // The child writes "skip" or "ran:" followed by the check's findings into this pipe; the
    // parent reads it all and maps "skip" to nullopt.
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    const pid_t kid = fork();
    if (kid == 0) {
        alarm(60);
        close(out[0]);
        std::string said = "skip";
        // Supplementary groups and the group id are dropped before the user id, because once the
        // user id is no longer root the process can no longer change its groups.
        if (!root || (setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                      setresuid(kNobody, kNobody, kNobody) == 0)) {
            // If the folder is still writable, for example through extra privileges, the check
            // would prove nothing, so the child reports "skip".
            said = access(folder.c_str(), W_OK) == 0 ? "skip" : "ran:" + check();
        }
        (void)!write(out[1], said.data(), said.size());
        _exit(0);
    }
    // The parent closes its write end so the read loop sees end-of-file when the child exits; with
    // it open, read would block for ever.
    close(out[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(kid, &status, 0);
    // Permissions, and as root the ownership, are put back so TearDown can remove the folder and
    // later steps can write the store.
    chmod(folder.c_str(), 0755);
    if (root) {
        for (const auto& e : fs::directory_iterator(folder)) (void)!chown(e.path().c_str(), 0, 0);
        (void)!chown(folder.c_str(), 0, 0);
    }
    // A child killed by its alarm is reported as a failure text, not as a skip, so the test fails
    // rather than silently passing.
    if (!WIFEXITED(status)) return "the child process did not finish";
    if (!said.starts_with("ran:")) return std::nullopt;
    return said.substr(4);
}

TEST_F(RegistryTest, StatementsArePreparedOnceAndFinalizedWithTheStore) {
    // One round uses create, reopen, read, enumerate, value delete, key delete, close and a
    // rolled-back transaction, so the statement count covers every kind of call.
    auto round = [] {
        ASSERT_EQ(WriteKey("Round\\A", 1), ERROR_SUCCESS);
        ASSERT_EQ(WriteKey("Round\\A", 2), ERROR_SUCCESS);  // opens it again
        EXPECT_EQ(ReadKey("round\\a"), 2);
        HKEY k = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Round", 0, KEY_READ, &k), ERROR_SUCCESS);
        char name[16];
        DWORD len = sizeof name;
        EXPECT_EQ(RegEnumKeyExA(k, 0, name, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(k, "missing"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegDeleteKeyA(k, "A"), ERROR_SUCCESS);
        RegCloseKey(k);
        registry::Transaction t;
        EXPECT_EQ(WriteKey("Round\\B", 3), ERROR_SUCCESS);
        t.Rollback();
    };
    round();
    // The count after one round is the baseline; fifty more rounds must leave it unchanged, Reset
    // must bring it to 0, and a reopened store must reach the same baseline again.
    const std::size_t afterOne = registry::LiveStatementCount();
    EXPECT_GT(afterOne, 0u);
    for (int i = 0; i < 50; ++i) round();
    EXPECT_EQ(registry::LiveStatementCount(), afterOne) << "statements pile up";
    registry::Reset();
    EXPECT_EQ(registry::LiveStatementCount(), 0u);
    // A store opened afresh prepares its own.
    round();
    EXPECT_EQ(registry::LiveStatementCount(), afterOne);
}

TEST_F(RegistryTest, ATransactionIsWrittenWholeOrNotAtAll) {
    // MakeStore leaves a store on disk and closed, so the transaction below starts from committed
    // data that another process can read.
    MakeStore();
    {
        registry::Transaction t;
        ASSERT_EQ(WriteKey("One", 1), ERROR_SUCCESS);
        ASSERT_EQ(WriteKey("Two\\Deeper", 2), ERROR_SUCCESS);
        // The scope reads its own writes; another process sees none of them yet.
        EXPECT_EQ(ReadKey("Two\\Deeper"), 2);
        // The child reads the file itself, so false here means the writes are held in an open
        // transaction, not yet committed.
        EXPECT_FALSE(AnotherProcessSeesKey("One"));
        EXPECT_EQ(t.Commit(), ERROR_SUCCESS);
    }
    EXPECT_TRUE(AnotherProcessSeesKey("One"));
    EXPECT_TRUE(AnotherProcessSeesKey("Two"));

    // Undone: by Rollback, and by leaving the scope without a commit (an early return).
    for (const bool explicitly : {true, false}) {
        {
            registry::Transaction t;
            ASSERT_EQ(WriteKey("Three", 3), ERROR_SUCCESS);
            ASSERT_EQ(WriteKey("One", 10), ERROR_SUCCESS);
            EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Two\\Deeper"), ERROR_SUCCESS);
            if (explicitly) t.Rollback();
        }
        EXPECT_EQ(ReadKey("Three"), -1);
        EXPECT_EQ(ReadKey("One"), 1);
        EXPECT_EQ(ReadKey("Two\\Deeper"), 2);
    }
    // After Reset the store is read afresh from the file, showing the rolled-back writes never
    // reached disk.
    registry::Reset();  // and so it is on disk
    EXPECT_EQ(ReadKey("Three"), -1);
    EXPECT_EQ(ReadKey("One"), 1);
}

TEST_F(RegistryTest, AFailedCallInsideATransactionIsUndoneAloneAndNestedScopesKeepWithTheOuter) {
    MakeStore();
    {
        registry::Transaction outer;
        ASSERT_EQ(WriteKey("Kept", 1), ERROR_SUCCESS);
        HKEY gone = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Gone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &gone, nullptr), ERROR_SUCCESS);
        // Deleting the key under the open handle makes the following value write fail, which must
        // undo only that call and keep "Kept" = 1 written earlier in the outer scope.
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
        const DWORD v = 1;
        EXPECT_EQ(RegSetValueExA(gone, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
                  ERROR_FILE_NOT_FOUND);
        RegCloseKey(gone);
        {
            // This inner scope ends without Commit, so both its writes go: "Kept" returns to 1 and
            // "Inner\Undone" never appears.
            registry::Transaction undone;
            ASSERT_EQ(WriteKey("Inner\\Undone", 2), ERROR_SUCCESS);
            ASSERT_EQ(WriteKey("Kept", 20), ERROR_SUCCESS);
        }
        {
            registry::Transaction kept;
            ASSERT_EQ(WriteKey("Inner\\Kept", 3), ERROR_SUCCESS);
            EXPECT_EQ(kept.Commit(), ERROR_SUCCESS);
        }
        EXPECT_EQ(ReadKey("Kept"), 1);
        EXPECT_EQ(ReadKey("Inner\\Undone"), -1);
        EXPECT_FALSE(AnotherProcessSeesKey("Inner")) << "an inner commit is not yet written";
        EXPECT_EQ(outer.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(ReadKey("Kept"), 1);
    EXPECT_EQ(ReadKey("Inner\\Kept"), 3);
    EXPECT_EQ(ReadKey("Inner\\Undone"), -1);
    EXPECT_TRUE(AnotherProcessSeesKey("Inner"));
    {
        // What an inner scope kept goes when the outer one is undone.
        registry::Transaction outer;
        {
            registry::Transaction inner;
            ASSERT_EQ(WriteKey("Later", 4), ERROR_SUCCESS);
            EXPECT_EQ(inner.Commit(), ERROR_SUCCESS);
        }
    }
    EXPECT_EQ(ReadKey("Later"), -1);
}

TEST_F(RegistryTest, ATransactionLocksNothingUntilItWrites) {
    MakeStore();
    // Reading in a scope works on a read-only store.
    const fs::path db = dir_ / "registry.db";
    // Only the file is made read-only; a transaction that only reads must still work, a write
    // inside it gives ERROR_ACCESS_DENIED, and Commit succeeds because nothing was written.
    ASSERT_EQ(chmod(db.c_str(), 0444), 0);
    {
        registry::Transaction t;
        EXPECT_EQ(ReadKey("App"), -1);
        EXPECT_EQ(WriteKey("App", 1), ERROR_ACCESS_DENIED);
        EXPECT_EQ(t.Commit(), ERROR_SUCCESS);  // nothing was written
    }
    registry::Reset();
    ASSERT_EQ(chmod(db.c_str(), 0644), 0);
    // Another process writes while a scope that has only read is open.
    registry::Transaction t;
    EXPECT_EQ(ReadKey("App"), -1);
    const pid_t kid = fork();
    if (kid == 0) {
        alarm(60);
        sqlite3* other = nullptr;
        sqlite3_open(std::getenv("LQ_REGISTRY"), &other);
        sqlite3_busy_timeout(other, 200);
        const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        _exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store was locked";
    EXPECT_EQ(t.Commit(), ERROR_SUCCESS);
}

TEST_F(RegistryTest, OtherThreadsWaitForATransactionAndKeepTheirWrites) {
    MakeStore();
    std::atomic<bool> wrote{false};
    std::thread other;
    {
        // While this scope is open, another thread's write must wait rather than join it, so
        // rolling back removes "Mine" and leaves the other thread's "Theirs".
        registry::Transaction t;
        ASSERT_EQ(WriteKey("Mine", 1), ERROR_SUCCESS);
        other = std::thread([&wrote] {
            EXPECT_EQ(WriteKey("Theirs", 2), ERROR_SUCCESS);
            wrote = true;
        });
        // The 100 ms pause only shows the other write had not finished in that time; the thread is
        // joined outside the scope, after Rollback lets it proceed.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(wrote) << "a write of another thread went into the scope";
        t.Rollback();
    }
    other.join();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(ReadKey("Mine"), -1);
    EXPECT_EQ(ReadKey("Theirs"), 2);
}

TEST_F(RegistryTest, DamagedStoreIsReportedOnceWithItsPathAndKept) {
    const fs::path db = dir_ / "registry.db";
    registry::SetDamageReporter([](const std::string& m) { Reports().push_back(m); });
    const std::string junk(8192, 'x');
    // A file that is no database, and a database whose pages were overwritten.
    for (const bool smashPages : {false, true}) {
        SCOPED_TRACE(smashPages ? "smashed pages" : "junk");
        registry::Reset();
        fs::remove(db);
        if (smashPages) {
            MakeStore();
            std::fstream f(db, std::ios::binary | std::ios::in | std::ios::out);
            f.seekp(4096 + 8);  // past the first page's header
            f.write(junk.data(), 4096 - 8);
        } else {
            std::ofstream(db, std::ios::binary) << junk;
        }
        std::ifstream before(db, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(before)), {});
        // Two failing calls must produce exactly one report, and it must contain the store's path.
        Reports().clear();
        HKEY k = 0;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &k, nullptr), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Reports()[0].find(db.string()), std::string::npos) << Reports()[0];
        registry::Reset();
        std::ifstream after(db, std::ios::binary);
        // After Reset the file must still hold the same bytes, so a damaged store is never
        // rewritten or replaced.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
    }
    registry::SetDamageReporter(nullptr);
}

TEST_F(RegistryTest, ReadsGoOnAndWritesGiveUpWhileAnotherProcessHoldsTheWriteLock) {
    MakeStore();
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t kid = fork();
    ASSERT_GE(kid, 0);
    // The child takes SQLite's write lock with an uncommitted change, signals 'y', then blocks
    // reading the pipe until the parent closes its write end, and only then rolls back.
    if (kid == 0) {
        // Holds a write transaction, with a change in it, until the parent is done.
        alarm(120);
        close(toChild[1]);
        sqlite3* db = nullptr;
        sqlite3_open(std::getenv("LQ_REGISTRY"), &db);
        const bool held = sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM vals;", nullptr, nullptr,
                                       nullptr) == SQLITE_OK;
        const char ok = held ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char c;
        (void)!read(toChild[0], &c, 1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(toParent[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    registry::Reset();  // the store is opened afresh while the other process writes
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_SUCCESS);
    // A store opened while another process holds the write lock still reads the last committed
    // value, not the child's pending deletion.
    EXPECT_EQ(QueryString(k, "Name"), std::string("value", 6));  // the last committed state
    const DWORD v = 1;
    // Writes during the lock fail with ERROR_REGISTRY_IO_FAILED; both a value write and a key
    // creation are expected to give up rather than wait for the lock.
    EXPECT_EQ(RegSetValueExA(k, "More", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_REGISTRY_IO_FAILED);
    HKEY created = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &created, nullptr), ERROR_REGISTRY_IO_FAILED);
    close(toChild[1]);
    int status = 0;
    waitpid(kid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Once the lock is free, writing works again on the same connection.
    EXPECT_EQ(RegSetValueExA(k, "More", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_SUCCESS);
    RegCloseKey(k);
    close(toChild[0]);
    close(toParent[0]);
    close(toParent[1]);
}

// Write-protected by its mode alone, so the store is read-only for root as well.
TEST_F(RegistryTest, WriteProtectedStoreIsReadableAndRefusesWrites) {
    MakeStore();
    const fs::path db = dir_ / "registry.db";
    ASSERT_EQ(chmod(db.c_str(), 0444), 0);
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(k, "Name"), std::string("value", 6));
    EXPECT_EQ(RegSetValueExA(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(k, "Name"), ERROR_ACCESS_DENIED);
    RegCloseKey(k);
    registry::Reset();
    chmod(db.c_str(), 0644);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(k, "Name"), std::string("value", 6));
    RegCloseKey(k);
}

// Two forked children each write 60 keys under "Shared" at the same time; any failed create or set
// makes a child exit 1, and the parent expects all 120 keys to enumerate.
TEST_F(RegistryTest, TwoProcessesWriteAtOnce) {
    constexpr int kKeys = 60;
    pid_t kids[2];
    for (int p = 0; p < 2; ++p) {
        kids[p] = fork();
        ASSERT_GE(kids[p], 0);
        if (kids[p] == 0) {
            // Each child calls Reset before writing, so it opens its own store after the fork
            // rather than carrying on with registry state copied from the parent.
            registry::Reset();
            int failures = 0;
            for (int i = 0; i < kKeys; ++i) {
                HKEY k = 0;
                const std::string name = "Shared\\p" + std::to_string(p) + "_" + std::to_string(i);
                if (RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &k, nullptr) != ERROR_SUCCESS) {
                    ++failures;
                    continue;
                }
                const DWORD v = static_cast<DWORD>(i);
                if (RegSetValueExA(k, "n", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4))
                    ++failures;
                RegCloseKey(k);
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        waitpid(kid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY shared = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    int count = 0;
    char name[64];
    // The loop's step resets len to the buffer size, because each call overwrites it with the
    // returned name's length.
    for (DWORD len = sizeof name;
         RegEnumKeyExA(shared, count, name, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         len = sizeof name)
        ++count;
    EXPECT_EQ(count, 2 * kKeys);
    RegCloseKey(shared);
}

// The store's folder cannot be written by the user (a store shared read-only, a profile on a
// read-only mount): SQLite cannot make the WAL's shared-memory file beside it, yet the store
// must still be read, and writes refused with the reason.
TEST_F(RegistryTest, AStoreInAFolderTheUserCannotWriteIsReadAndRefusesWrites) {
    const fs::path db = dir_ / "registry.db";
    MakeStore();
    // No shared-memory file is left beside the store, so the child cannot rely on one and must
    // open the store itself in the unwritable folder.
    ASSERT_FALSE(fs::exists(dir_ / "registry.db-shm")) << "the store was left open";
    for (const fs::perms mode : {fs::perms(0644), fs::perms(0444)}) {
        SCOPED_TRACE(mode == fs::perms(0644) ? "the user's own file" : "a read-only file");
        fs::permissions(db, mode);
        // The child must read the value with no StoreProblem, and have each write refused with
        // ERROR_ACCESS_DENIED and a StoreWriteProblem naming the path and saying it can only be
        // read; each mismatch is added to the returned text.
        const auto said = AsUserWhoCannotWrite(dir_, [&] {
            std::string wrong;
            registry::Reset();
            HKEY k = 0;
            if (LSTATUS st = RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k))
                return "open: " + std::to_string(st) + " " + registry::StoreProblem();
            if (QueryString(k, "Name") != std::string("value", 6)) wrong += "the value reads wrong; ";
            if (!registry::StoreProblem().empty()) wrong += "problem: " + registry::StoreProblem() + "; ";
            const LSTATUS set = RegSetValueExA(k, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
            if (set != ERROR_ACCESS_DENIED) wrong += "a write gave " + std::to_string(set) + "; ";
            const std::string why = registry::StoreWriteProblem();
            if (why.find(db.string()) == std::string::npos || why.find("can only be read") == std::string::npos)
                wrong += "the write problem says: " + why + "; ";
            HKEY created = 0;
            if (RegCreateKeyExA(HKEY_CURRENT_USER, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &created, nullptr) != ERROR_ACCESS_DENIED)
                wrong += "a key was created; ";
            RegCloseKey(k);
            registry::Reset();
            return wrong;
        });
        if (!said) GTEST_SKIP() << "no user without write access to the folder can be made here";
        EXPECT_EQ(*said, "");
    }
    fs::permissions(db, fs::perms(0644));
    // ReadKey looks for a "v" value that App never had, so -1 shows no value was added by the
    // refused writes.
    EXPECT_EQ(ReadKey("App"), -1) << "the store is as it was";
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_SUCCESS);
    EXPECT_EQ(QueryString(k, "Name"), std::string("value", 6));
    RegCloseKey(k);
}

// A store that cannot be opened at all says which file and why, rather than reading as empty.
TEST_F(RegistryTest, AStoreThatCannotBeOpenedIsNamedWithSqlitesReason) {
    const fs::path missing = dir_ / "registry.db";  // none there, and none can be made
    const auto said = AsUserWhoCannotWrite(dir_, [&] {
        registry::Reset();
        HKEY k = 0;
        const LSTATUS st = RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k);
        std::string wrong;
        if (st != ERROR_REGISTRY_IO_FAILED) wrong += "open gave " + std::to_string(st) + "; ";
        const std::string why = registry::StoreProblem();
        if (!why.starts_with("cannot open the registry store " + missing.string() +
                             ": unable to open database file"))
            wrong += "the problem says: " + why;
        registry::Reset();
        return wrong;
    });
    if (!said) GTEST_SKIP() << "no user without write access to the folder can be made here";
    EXPECT_EQ(*said, "");
    EXPECT_FALSE(fs::exists(missing));
    // A folder where the file should be, for any user.
    fs::create_directories(missing);
    registry::Reset();
    HKEY k = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_REGISTRY_IO_FAILED);
    const std::string why = registry::StoreProblem();
    EXPECT_TRUE(why.starts_with("cannot open the registry store " + missing.string() + ": ")) << why;
}

// Another program's database at the store's path is looked at, not changed: no WAL switch, no
// tables of ours, and the user is told it is not a store rather than that nothing is there.
TEST_F(RegistryTest, AnotherProgramsDatabaseIsNotAStoreAndIsLeftAsItIs) {
    const fs::path db = dir_ / "registry.db";
    registry::SetDamageReporter([](const std::string& m) { Reports().push_back(m); });
    const struct {
        const char* what;
        const char* schema;
    } cases[] = {
        {"tables of its own", "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT);"
                              "INSERT INTO notes(text) VALUES ('kept');"},
        {"tables named like ours, shaped otherwise", "CREATE TABLE keys(k TEXT); CREATE TABLE vals(v);"},
        {"views by our tables' names",
         "CREATE TABLE t(id, parent, name, folded);"
         "CREATE VIEW keys AS SELECT * FROM t;"
         "CREATE VIEW vals AS SELECT id AS key, name, folded, 0 AS type, '' AS data FROM t;"},
    };
    // Each foreign schema is written by its own connection, its bytes recorded, then both calls
    // must fail as ERROR_REGISTRY_CORRUPT with one report, while DamagedStore stays empty and the
    // file and absence of a WAL file show nothing was changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        registry::Reset();
        fs::remove(db);
        RunSql(db, c.schema);
        const std::string before = FileBytes(db);
        Reports().clear();
        HKEY k = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "App", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &k, nullptr), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(registry::StoreProblem(),
                  db.string() + " is not a registry store: it holds another program's database");
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_NE(Reports()[0].find(db.string() + " is not a registry store"), std::string::npos)
            << Reports()[0];
        EXPECT_EQ(registry::DamagedStore(), "") << "it is not damaged";
        registry::Reset();
        EXPECT_EQ(FileBytes(db), before);
        EXPECT_FALSE(fs::exists(dir_ / "registry.db-wal"));
    }
    registry::SetDamageReporter(nullptr);
    // An empty database is a new store's beginning: it is set up.
    registry::Reset();
    fs::remove(db);
    // A database with no tables is taken as a new store and set up, so writing and reading "Fresh"
    // succeed.
    RunSql(db, "PRAGMA user_version = 0;");
    EXPECT_EQ(WriteKey("Fresh", 1), ERROR_SUCCESS);
    EXPECT_EQ(ReadKey("Fresh"), 1);
}

// A trigger in the store's schema that never ends would hold every write, and the store's write
// lock, for ever: the call gives up after a bounded amount of work, undoes what it began and
// lets the lock go.
TEST_F(RegistryTest, AWriteThatNeverEndsFailsAndLetsTheLockGo) {
    const fs::path db = dir_ / "registry.db";
    MakeStore();
    // The trigger's recursive count has no end, so any insert into vals never finishes on its own;
    // updates and deletes do not fire it.
    RunSql(db,
           "CREATE TRIGGER forever AFTER INSERT ON vals BEGIN"
           " SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n)"
           " SELECT i FROM n); END;");
    testsupport::Watchdog watchdog(std::chrono::seconds(100), "a registry write with a trigger that never ends");
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "App", 0, KEY_READ, &k), ERROR_SUCCESS);
    const DWORD v = 1;
    // The write must fail with ERROR_REGISTRY_IO_FAILED and a write problem naming the path and
    // saying it did not finish.
    EXPECT_EQ(RegSetValueExA(k, "More", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4),
              ERROR_REGISTRY_IO_FAILED);
    const std::string why = registry::StoreWriteProblem();
    EXPECT_NE(why.find(db.string()), std::string::npos) << why;
    EXPECT_NE(why.find("did not finish"), std::string::npos) << why;
    {
        registry::Transaction t;
        EXPECT_EQ(WriteKey("Inside", 1), ERROR_REGISTRY_IO_FAILED);
        // A write that failed this way inside a transaction makes the Commit fail as well; the
        // expectation only requires a status other than ERROR_SUCCESS.
        EXPECT_NE(t.Commit(), ERROR_SUCCESS);
    }
    // Nothing of it was kept, reads go on, and another process may write.
    EXPECT_EQ(RegQueryValueExA(k, "More", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryString(k, "Name"), std::string("value", 6));
    EXPECT_EQ(ReadKey("Inside"), -1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // A separate connection taking and releasing the write lock shows the failed writes did not
    // keep the lock.
    EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the write lock is still held";
    sqlite3_close(other);
    // Writes the trigger does not meet still work.
    EXPECT_EQ(RegDeleteValueA(k, "Name"), ERROR_SUCCESS);
    RegCloseKey(k);
}

}  // namespace
