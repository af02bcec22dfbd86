#include "registry/Registry.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Ansi.h"
#include "core/HandleTable.h"

namespace registry {
namespace {

using namespace win;

constexpr std::int64_t kRootIds[] = {1, 2, 3};  // HKCR, HKCU, HKLM
// How long a call waits for another process's write lock before it fails.
constexpr int kLockWaitMs = 1000;
// The work one call's statements may do, in SQLite's virtual machine instructions. A call's
// statements take thousands, so only one that would never end (a trigger in a hostile store's
// schema looping for ever) reaches it, within a second, and fails instead of holding the lock.
constexpr int kProgressStep = 1000;
constexpr std::uint64_t kProgressBudget = 20'000;  // steps: 2 x 10^7 instructions

struct OpenKey {
    std::int64_t id = 0;
};

// Case folding for matching names: ASCII and the Latin-1 letters of the code page.
std::string Fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = core::NextCodePoint(utf8, i);
        if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
        core::AppendUtf8(out, cp);
    }
    return out;
}

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// The statements the calls run, each prepared once per connection and kept until it closes.
enum class Sql : int {
    KeyExists,
    FindChild,
    InsertKey,
    SetValue,
    QueryValue,
    DeleteValue,
    EnumKey,
    HasChildren,
    DeleteValuesOf,
    DeleteKey,
    Begin,
    BeginRead,
    Commit,
    Rollback,
    CallSavepoint,
    CallRelease,
    CallRollback,
    ScopeSavepoint,
    ScopeRelease,
    ScopeRollback,
    Count
};

constexpr const char* kSql[] = {
    "SELECT 1 FROM keys WHERE id = ?",
    "SELECT id FROM keys WHERE parent = ? AND folded = ?",
    "INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)",
    "INSERT OR REPLACE INTO vals(key, name, folded, type, data) VALUES (?, ?, ?, ?, ?)",
    "SELECT type, data FROM vals WHERE key = ? AND folded = ?",
    "DELETE FROM vals WHERE key = ? AND folded = ?",
    "SELECT name FROM keys WHERE parent = ? ORDER BY folded LIMIT 1 OFFSET ?",
    "SELECT 1 FROM keys WHERE parent = ? LIMIT 1",
    "DELETE FROM vals WHERE key = ?",
    "DELETE FROM keys WHERE id = ?",
    "BEGIN IMMEDIATE",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT lq_call",
    "RELEASE lq_call",
    "ROLLBACK TO lq_call",
    "SAVEPOINT lq_scope",
    "RELEASE lq_scope",
    "ROLLBACK TO lq_scope",
};
static_assert(std::size(kSql) == static_cast<std::size_t>(Sql::Count));

class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { Clear(); }

    void Attach(sqlite3* db) { db_ = db; }
    // Finalizes them all; the connection can then close.
    void Clear() {
        for (Slot& slot : slots_) {
            sqlite3_finalize(slot.stmt);
            slot = Slot{};
        }
        db_ = nullptr;
    }
    // The kept statement, or a new one of the caller's own (*owned) while the kept one is in use.
    sqlite3_stmt* Acquire(Sql which, bool* owned) {
        Slot& slot = slots_[static_cast<int>(which)];
        *owned = false;
        if (!db_) return nullptr;
        if (slot.busy) {
            *owned = true;
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db_, kSql[static_cast<int>(which)], -1, &s, nullptr);
            return s;
        }
        if (!slot.stmt) sqlite3_prepare_v3(db_, kSql[static_cast<int>(which)], -1,
                                           SQLITE_PREPARE_PERSISTENT, &slot.stmt, nullptr);
        slot.busy = slot.stmt != nullptr;
        return slot.stmt;
    }
    void Release(Sql which) { slots_[static_cast<int>(which)].busy = false; }

private:
    struct Slot {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;
    };
    sqlite3* db_ = nullptr;
    Slot slots_[static_cast<int>(Sql::Count)];
};

// One use of a statement: the kept one of its kind, reset when the use ends so that a read
// holds no snapshot of the store afterwards; or, for the store's own set-up, a one-off.
class Stmt {
public:
    Stmt(StatementCache& cache, Sql which) : cache_(&cache), which_(which) {
        s_ = cache.Acquire(which, &owned_);
    }
    Stmt(sqlite3* db, const char* sql) : owned_(true) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
    ~Stmt() {
        if (owned_) {
            sqlite3_finalize(s_);
            return;
        }
        if (s_) {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
            cache_->Release(which_);
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool Ok() const { return s_ != nullptr; }
    Stmt& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Stmt& Bind(int i, const std::string& v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& BindBlob(int i, const void* data, int size) {
        sqlite3_bind_blob(s_, i, size ? data : "", size, SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    std::int64_t Int(int col) { return sqlite3_column_int64(s_, col); }
    std::string Text(int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, sqlite3_column_bytes(s_, col)) : std::string();
    }
    std::string Blob(int col) {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s_, col));
        return p ? std::string(p, sqlite3_column_bytes(s_, col)) : std::string();
    }

private:
    StatementCache* cache_ = nullptr;
    Sql which_ = Sql::Count;
    sqlite3_stmt* s_ = nullptr;
    bool owned_ = false;
};

void ReportToStderr(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

std::atomic<DamageReporter> g_reporter{&ReportToStderr};

// A file name as an SQLite URI (for its query parameters), with the characters a URI gives a
// meaning escaped.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = path.starts_with('/') ? "file://" : "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// SQLite's reason for the last failure on a connection, with the system's where it has one.
std::string ReasonOf(sqlite3* db) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    if (const int sys = db ? sqlite3_system_errno(db) : 0) why += std::string(" (") + std::strerror(sys) + ")";
    return why;
}

LSTATUS StatusOf(sqlite3* db) {
    const int err = sqlite3_errcode(db);
    if (err == SQLITE_CORRUPT || err == SQLITE_NOTADB) return ERROR_REGISTRY_CORRUPT;
    if (err == SQLITE_READONLY) return ERROR_ACCESS_DENIED;
    return ERROR_REGISTRY_IO_FAILED;
}

class Store {
public:
    ~Store() { Close(); }

    void Close() {
        statements.Clear();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
        corrupt_ = false;
        opened_ = false;
        problem_.clear();
        readOnlyWhy_.clear();
        ranOut_ = false;
        scopes_.clear();
        lost_ = false;
        ++generation_;
    }

    // The open database, or an error status.
    // Each call starts here, and so starts its statements' budget afresh.
    LSTATUS Db(sqlite3** out) {
        if (!opened_) Open();
        if (corrupt_) return ERROR_REGISTRY_CORRUPT;
        if (!db_) return ERROR_REGISTRY_IO_FAILED;
        ticks_ = 0;
        *out = db_;
        return ERROR_SUCCESS;
    }

    // See registry::StoreProblem and StoreWriteProblem.
    std::string Problem() {
        if (!opened_) Open();
        return problem_;
    }
    std::string WriteProblem() {
        if (!opened_) Open();
        if (!problem_.empty()) return problem_;
        if (ranOut_)
            return "a statement on the registry store " + path_ +
                   " did not finish within its limit (a trigger in the store that never ends?)";
        if (!readOnlyWhy_.empty())
            return "the registry store " + path_ + " can only be read: " + readOnlyWhy_;
        return {};
    }

    std::size_t LiveStatements() const {
        std::size_t n = 0;
        for (sqlite3_stmt* s = db_ ? sqlite3_next_stmt(db_, nullptr) : nullptr; s;
             s = sqlite3_next_stmt(db_, s))
            ++n;
        return n;
    }

    // Transaction scopes (see registry::Transaction). Each scope's BEGIN or savepoint is made
    // only by the first write inside it.
    std::uint64_t Generation() const { return generation_; }
    void OpenScope() { scopes_.push_back(false); }
    LSTATUS CloseScope(bool keep) {
        if (scopes_.empty()) return ERROR_SUCCESS;
        const bool begun = scopes_.back();
        const bool outermost = scopes_.size() == 1;
        scopes_.pop_back();
        LSTATUS st = lost_ ? ERROR_REGISTRY_IO_FAILED : ERROR_SUCCESS;
        if (begun && !lost_) {
            if (keep) {
                st = Run(outermost ? Sql::Commit : Sql::ScopeRelease);
                if (st != ERROR_SUCCESS) keep = false;
            }
            if (!keep) {
                if (outermost) {
                    Run(Sql::Rollback);
                } else {
                    Run(Sql::ScopeRollback);
                    Run(Sql::ScopeRelease);
                }
            }
            // A failed COMMIT may leave SQLite's transaction open or end it: make sure it ended.
            if (outermost && db_ && !sqlite3_get_autocommit(db_)) Run(Sql::Rollback);
        }
        if (scopes_.empty()) lost_ = false;
        return st;
    }

    // Runs fn as one write. Outside any scope it is a transaction of its own, so that another
    // process sees all of it or none; inside one it is a savepoint, undone alone when it fails.
    template <class Fn>
    LSTATUS Write(Fn&& fn) {
        if (scopes_.empty()) {
            if (LSTATUS st = Run(Sql::Begin)) return st;
            LSTATUS st = fn();
            if (st == ERROR_SUCCESS) st = Run(Sql::Commit);
            if (!sqlite3_get_autocommit(db_)) Run(Sql::Rollback);
            return st;
        }
        if (lost_) return ERROR_REGISTRY_IO_FAILED;
        for (std::size_t i = 0; i < scopes_.size(); ++i) {
            if (scopes_[i]) continue;
            if (LSTATUS st = Run(i == 0 ? Sql::Begin : Sql::ScopeSavepoint)) return st;
            scopes_[i] = true;
        }
        if (LSTATUS st = Run(Sql::CallSavepoint)) return Lose(st);
        LSTATUS st = fn();
        if (st != ERROR_SUCCESS) Run(Sql::CallRollback);
        const LSTATUS released = Run(Sql::CallRelease);
        if (st == ERROR_SUCCESS) st = released;
        // Some failures (a full disk, an I/O error) make SQLite give up the whole transaction.
        if (sqlite3_get_autocommit(db_)) return Lose(st == ERROR_SUCCESS ? ERROR_REGISTRY_IO_FAILED : st);
        return st;
    }

    // Runs fn's reads as one read transaction: one snapshot, and the store's shared lock taken
    // once instead of by each statement. Inside a transaction they are part of it.
    template <class Fn>
    auto Read(Fn&& fn) {
        const bool own = sqlite3_get_autocommit(db_) && Run(Sql::BeginRead) == ERROR_SUCCESS;
        auto result = fn();
        if (own && Run(Sql::Commit) != ERROR_SUCCESS && !sqlite3_get_autocommit(db_))
            Run(Sql::Rollback);
        return result;
    }

    core::HandleTable<OpenKey> keys{core::HandleKind::RegistryKey};
    StatementCache statements;
    // Recursive: a transaction scope holds it from start to end, across the calls inside it.
    std::recursive_mutex mutex;

private:
    // Transaction control: short statements of our own, run with a budget of their own, so that
    // a call that ran out of its budget can still roll back.
    LSTATUS Run(Sql which) {
        ticks_ = 0;
        Stmt s(statements, which);
        return s.Step() == SQLITE_DONE ? ERROR_SUCCESS : StatusOf(db_);
    }

    // The scope's transaction is gone with everything written in it: the rest of the scope
    // fails rather than write a part on its own.
    LSTATUS Lose(LSTATUS st) {
        if (db_ && !sqlite3_get_autocommit(db_)) Run(Sql::Rollback);
        lost_ = true;
        return st;
    }

    // Opens the store once. Reads take no write lock: in WAL mode they see the last committed
    // state even while another process holds a write transaction. A store whose file has no
    // write permission bit is opened for reading only, whoever we run as. So is one that cannot
    // be opened as it is because its folder cannot be written (SQLite cannot make the WAL's
    // shared-memory file there): it is read as it stands in its file, unlocked, which is all that
    // can be done without writing beside it. Nothing is written to a file before it is known to
    // be a store: only an empty database is set up as one, under one bounded write transaction.
    void Open() {
        opened_ = true;
        problem_.clear();
        readOnlyWhy_.clear();
        ranOut_ = false;
        path_ = StorePath();
        const std::string& path = path_;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        struct stat st{};
        const bool writeProtected = ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
        const int flags = writeProtected ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        int rc = Connect(path, flags);
        if (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM) {
            const std::string why = ReasonOf(db_);
            CloseDb();
            if (Connect(FileUri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) == SQLITE_OK) {
                readOnlyWhy_ = why;
                rc = SQLITE_OK;
            } else {
                // The first attempt's reason is the real one (the second cannot open a missing
                // file either).
                Fail(path, rc, why);
                return;
            }
        }
        if (rc != SQLITE_OK) {
            Fail(path, rc, ReasonOf(db_));
            return;
        }
        if (readOnlyWhy_.empty() && sqlite3_db_readonly(db_, "main") == 1)
            readOnlyWhy_ = writeProtected ? "its file has no write permission" : "its file cannot be written";
        Schema schema = Classify();
        if (schema == Schema::Empty && readOnlyWhy_.empty()) schema = SetUp();
        if (schema == Schema::Unreadable && db_) {
            Fail(path, sqlite3_errcode(db_), ReasonOf(db_));
            return;
        }
        if (schema == Schema::Foreign) {
            NotAStore(path);
            return;
        }
        if (corrupt_ || !db_) return;  // the set-up failed
        statements.Attach(db_);
        sqlite3_progress_handler(db_, kProgressStep, &Store::Progress, this);
    }

    // Opens the connection and reads the whole file once (quick_check): SQLite's answer.
    int Connect(const std::string& name, int flags) {
        if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) return sqlite3_errcode(db_);
        sqlite3_busy_timeout(db_, kLockWaitMs);
        Stmt check(db_, "PRAGMA quick_check");
        const int rc = check.Step();
        if (check.Ok() && rc == SQLITE_ROW) return check.Text(0) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
        return sqlite3_errcode(db_);
    }

    void CloseDb() {
        statements.Clear();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    // What the file holds, seen without changing it: nothing (a new file), our two tables, or
    // anything else (another program's database), which is left alone. Unreadable when the
    // look itself failed (a lock held too long): that decides nothing.
    enum class Schema { Empty, Ours, Foreign, Unreadable };
    Schema Classify() {
        {
            Stmt s(db_, "SELECT count(*), count(*) FILTER (WHERE type = 'table' AND name IN"
                        " ('keys', 'vals')) FROM sqlite_master");
            if (s.Step() != SQLITE_ROW) return Schema::Unreadable;
            if (s.Int(0) == 0) return Schema::Empty;
            if (s.Int(1) != 2) return Schema::Foreign;
        }
        // Our tables' names are not enough: their columns must be ours too.
        for (const char* sql : {"SELECT id, parent, name, folded FROM keys WHERE 0",
                                "SELECT key, name, folded, type, data FROM vals WHERE 0"}) {
            Stmt s(db_, sql);
            if (!s.Ok()) return sqlite3_errcode(db_) == SQLITE_ERROR ? Schema::Foreign : Schema::Unreadable;
        }
        return Schema::Ours;
    }

    // A new store: the tables, then WAL (it stays with the file). Two processes may meet a new
    // store at once; whoever gets the lock creates them, the other finds them there.
    Schema SetUp() {
        const char* schema =
            "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
            " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
            "CREATE TABLE vals(key INTEGER NOT NULL, name TEXT NOT NULL,"
            " folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
            " PRIMARY KEY(key, folded));"
            "INSERT INTO keys(id, parent, name, folded) VALUES"
            " (1, 0, 'HKEY_CLASSES_ROOT', 'hkey_classes_root'),"
            " (2, 0, 'HKEY_CURRENT_USER', 'hkey_current_user'),"
            " (3, 0, 'HKEY_LOCAL_MACHINE', 'hkey_local_machine');";
        int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        Schema found = Schema::Empty;
        if (rc == SQLITE_OK) {
            found = Classify();  // as it is now that no one else can write it
            if (found == Schema::Unreadable) rc = sqlite3_errcode(db_);
            else if (found == Schema::Empty) rc = sqlite3_exec(db_, schema, nullptr, nullptr, nullptr);
            rc = rc == SQLITE_OK ? sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) : rc;
        }
        if (rc != SQLITE_OK) {
            const int err = sqlite3_errcode(db_);
            const std::string why = ReasonOf(db_);  // before the rollback replaces them
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            Fail(path_, err, why);
            return Schema::Empty;
        }
        if (found == Schema::Empty) {
            // Without WAL the store still works, only reads wait for writers: not worth failing.
            sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            return Schema::Ours;
        }
        return found;
    }

    static int Progress(void* self) {
        auto* store = static_cast<Store*>(self);
        if (++store->ticks_ <= kProgressBudget) return 0;
        store->ranOut_ = true;
        return 1;
    }

    // A damaged store stays marked (and is reported once); any other failure, such as a store
    // that stayed busy, closes it so that the next call tries again.
    void Fail(const std::string& path, int err, const std::string& why) {
        corrupt_ = err == SQLITE_NOTADB || err == SQLITE_CORRUPT;
        if (corrupt_) {
            problem_ = "the registry store " + path + " is damaged";
            if (reported_ != path) {
                reported_ = damaged_ = path;
                g_reporter.load()("The registry store " + path +
                                  " is damaged; controls registered in it cannot be found. It is "
                                  "left as it is: move it aside to start a new one.");
            }
            return;
        }
        problem_ = "cannot open the registry store " + path + ": " + why;
        CloseDb();
        opened_ = false;
    }

    // Another program's database where the store should be: kept marked, and reported once,
    // as a damaged store is.
    void NotAStore(const std::string& path) {
        corrupt_ = true;
        problem_ = path + " is not a registry store: it holds another program's database";
        if (reported_ != path) {
            reported_ = path;
            g_reporter.load()("The file " + path +
                              " is not a registry store (it holds another program's database), so "
                              "controls can be neither registered nor found. It is left as it is: "
                              "move it aside, or name another file in LQ_REGISTRY.");
        }
    }

public:
    std::string Damaged() const { return damaged_; }
    void ForgetReport() {
        reported_.clear();
        damaged_.clear();
    }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    bool opened_ = false;
    bool corrupt_ = false;
    std::string problem_;       // why the store cannot be read
    std::string readOnlyWhy_;   // why it was opened for reading only
    std::uint64_t ticks_ = 0;   // progress steps of the current call's statements
    bool ranOut_ = false;       // a statement ran past its budget
    std::string reported_;  // the store whose damage (or foreign contents) was reported
    std::string damaged_;   // the last store found damaged
    std::vector<bool> scopes_;  // open transaction scopes, outermost first: begun yet?
    bool lost_ = false;         // SQLite gave up the scopes' transaction
    std::uint64_t generation_ = 0;
};

Store& TheStore() {
    static Store store;
    return store;
}

// The key id behind a handle; nothing for a bad or closed handle.
std::optional<std::int64_t> KeyId(HKEY key) {
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) return kRootIds[key - HKEY_CLASSES_ROOT];
    if (const OpenKey* k = TheStore().keys.Get(key)) return k->id;
    return std::nullopt;
}

Stmt Use(Sql which) { return Stmt(TheStore().statements, which); }

bool KeyExists(std::int64_t id) {
    Stmt s = Use(Sql::KeyExists);
    return s.Bind(1, id).Step() == SQLITE_ROW;
}

std::optional<std::int64_t> FindChild(std::int64_t parent, const std::string& name) {
    Stmt s = Use(Sql::FindChild);
    if (s.Bind(1, parent).Bind(2, Fold(name)).Step() == SQLITE_ROW) return s.Int(0);
    return std::nullopt;
}

// The key at `path` below `id`, if it and every key on the way exist (the roots always do).
std::optional<std::int64_t> FindPath(std::int64_t id, const std::vector<std::string>& path) {
    return TheStore().Read([&]() -> std::optional<std::int64_t> {
        if (id > kRootIds[2] && !KeyExists(id)) return std::nullopt;
        for (const std::string& part : path) {
            const auto child = FindChild(id, part);
            if (!child) return std::nullopt;
            id = *child;
        }
        return id;
    });
}

std::string NameOf(const char* ansi) { return ansi ? core::AnsiToUtf8(ansi) : std::string(); }

using Lock = std::lock_guard<std::recursive_mutex>;

}  // namespace

std::string StorePath() {
    if (const char* p = std::getenv("LQ_REGISTRY"); p && *p) return p;
    std::string data;
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d) {
        data = d;
    } else {
        const char* home = std::getenv("HOME");
        data = std::string(home ? home : "") + "/.local/share";
    }
    return data + "/linkquill/registry.db";
}

void Reset() {
    Store& s = TheStore();
    Lock lock(s.mutex);
    std::vector<std::uint32_t> open;
    s.keys.ForEach([&](std::uint32_t h, const OpenKey&) { open.push_back(h); });
    for (std::uint32_t h : open) s.keys.Remove(h);
    s.Close();
    s.ForgetReport();
}

std::string DamagedStore() {
    Lock lock(TheStore().mutex);
    return TheStore().Damaged();
}

std::string StoreProblem() {
    Lock lock(TheStore().mutex);
    return TheStore().Problem();
}

std::string StoreWriteProblem() {
    Lock lock(TheStore().mutex);
    return TheStore().WriteProblem();
}

void SetDamageReporter(DamageReporter reporter) { g_reporter = reporter ? reporter : &ReportToStderr; }

std::size_t OpenKeyCount() {
    Lock lock(TheStore().mutex);
    return TheStore().keys.LiveCount();
}

std::size_t LiveStatementCount() {
    Lock lock(TheStore().mutex);
    return TheStore().LiveStatements();
}

Transaction::Transaction() {
    Store& s = TheStore();
    s.mutex.lock();
    generation_ = s.Generation();
    s.OpenScope();
}

Transaction::~Transaction() {
    if (!ended_) Rollback();
    TheStore().mutex.unlock();
}

LSTATUS Transaction::Commit() {
    if (ended_) return ERROR_INVALID_PARAMETER;
    ended_ = true;
    Store& s = TheStore();
    // The store was closed under the scope (Reset): what it wrote went with the connection.
    if (s.Generation() != generation_) return ERROR_REGISTRY_IO_FAILED;
    return s.CloseScope(true);
}

void Transaction::Rollback() {
    if (ended_) return;
    ended_ = true;
    Store& s = TheStore();
    if (s.Generation() == generation_) s.CloseScope(false);
}

}  // namespace registry

namespace win {

using registry::FindChild;
using registry::FindPath;
using registry::KeyExists;
using registry::KeyId;
using registry::Lock;
using registry::NameOf;
using registry::Sql;
using registry::SplitPath;
using registry::Stmt;
using registry::TheStore;
using registry::Use;

namespace {

LSTATUS NewHandle(std::int64_t id, HKEY* result) {
    const HKEY h = TheStore().keys.Add(std::make_unique<registry::OpenKey>(registry::OpenKey{id}));
    if (!h) return ERROR_OUTOFMEMORY;
    *result = h;
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD, const char*, DWORD, REGSAM,
                        const void*, HKEY* result, DWORD* disposition) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Lock lock(TheStore().mutex);
    const auto parent = KeyId(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    const std::vector<std::string> parts = SplitPath(NameOf(subKey));
    // A key that is there already is opened without taking the write lock (controls declare
    // their keys each time they start); a read-only store still refuses it as a write.
    if (sqlite3_db_readonly(db, "main") == 0) {
        if (const auto found = FindPath(*parent, parts)) {
            if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
            return NewHandle(*found, result);
        }
    }
    std::int64_t id = *parent;
    bool created = false;
    const LSTATUS st = TheStore().Write([&]() -> LSTATUS {
        if (!KeyExists(id)) return ERROR_FILE_NOT_FOUND;  // deleted under an open handle
        for (const std::string& part : parts) {
            if (auto child = FindChild(id, part)) {
                id = *child;
                continue;
            }
            Stmt ins = Use(Sql::InsertKey);
            if (ins.Bind(1, id).Bind(2, part).Bind(3, registry::Fold(part)).Step() != SQLITE_DONE)
                return registry::StatusOf(db);
            id = sqlite3_last_insert_rowid(db);
            created = true;
        }
        return ERROR_SUCCESS;
    });
    if (st != ERROR_SUCCESS) return st;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return NewHandle(id, result);
}

LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM, HKEY* result) {
    if (!result) return ERROR_INVALID_PARAMETER;
    Lock lock(TheStore().mutex);
    const auto parent = KeyId(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    const auto found = FindPath(*parent, SplitPath(NameOf(subKey)));
    if (!found) return ERROR_FILE_NOT_FOUND;
    return NewHandle(*found, result);
}

LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
    if (!data && size) return ERROR_INVALID_PARAMETER;
    Lock lock(TheStore().mutex);
    const auto id = KeyId(key);
    if (!id) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    const std::string name = NameOf(valueName);
    // String data is kept in UTF-8 like the names; the size given counts ANSI bytes.
    std::string stored(reinterpret_cast<const char*>(data), size);
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) stored = core::AnsiToUtf8(stored);
    return TheStore().Write([&]() -> LSTATUS {
        if (!KeyExists(*id)) return ERROR_FILE_NOT_FOUND;
        Stmt s = Use(Sql::SetValue);
        s.Bind(1, *id).Bind(2, name).Bind(3, registry::Fold(name)).Bind(4, type);
        s.BindBlob(5, stored.data(), static_cast<int>(stored.size()));
        return s.Step() == SQLITE_DONE ? ERROR_SUCCESS : registry::StatusOf(db);
    });
}

LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                         DWORD* size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    Lock lock(TheStore().mutex);
    const auto id = KeyId(key);
    if (!id) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    DWORD t = 0;
    std::string bytes;
    {
        Stmt s = Use(Sql::QueryValue);
        if (s.Bind(1, *id).Bind(2, registry::Fold(NameOf(valueName))).Step() != SQLITE_ROW)
            return ERROR_FILE_NOT_FOUND;
        t = static_cast<DWORD>(s.Int(0));
        bytes = s.Blob(1);
    }
    if (t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ) bytes = core::Utf8ToAnsi(bytes);
    if (type) *type = t;
    if (!size) return ERROR_SUCCESS;
    const DWORD need = static_cast<DWORD>(bytes.size());
    if (data && *size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (data && need) std::memcpy(data, bytes.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, const char* valueName) {
    Lock lock(TheStore().mutex);
    const auto id = KeyId(key);
    if (!id) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    return TheStore().Write([&]() -> LSTATUS {
        Stmt s = Use(Sql::DeleteValue);
        if (s.Bind(1, *id).Bind(2, registry::Fold(NameOf(valueName))).Step() != SQLITE_DONE)
            return registry::StatusOf(db);
        return sqlite3_changes(db) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameChars, DWORD*, char* className,
                      DWORD* classChars, void*) {
    if (!name || !nameChars) return ERROR_INVALID_PARAMETER;
    Lock lock(TheStore().mutex);
    const auto id = KeyId(key);
    if (!id) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    std::string ansi;
    {
        Stmt s = Use(Sql::EnumKey);
        if (s.Bind(1, *id).Bind(2, static_cast<std::int64_t>(index)).Step() != SQLITE_ROW)
            return ERROR_NO_MORE_ITEMS;
        ansi = core::Utf8ToAnsi(s.Text(0));
    }
    if (*nameChars < ansi.size() + 1) return ERROR_MORE_DATA;
    std::memcpy(name, ansi.c_str(), ansi.size() + 1);
    *nameChars = static_cast<DWORD>(ansi.size());
    if (className && classChars && *classChars) className[0] = '\0';
    if (classChars) *classChars = 0;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyA(HKEY key, const char* subKey) {
    if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;  // a root or the key itself
    Lock lock(TheStore().mutex);
    const auto parent = KeyId(key);
    if (!parent) return ERROR_INVALID_HANDLE;
    sqlite3* db = nullptr;
    if (LSTATUS st = TheStore().Db(&db)) return st;
    return TheStore().Write([&]() -> LSTATUS {
        std::int64_t id = *parent;
        for (const std::string& part : SplitPath(NameOf(subKey))) {
            const auto child = FindChild(id, part);
            if (!child) return ERROR_FILE_NOT_FOUND;
            id = *child;
        }
        if (id == *parent) return ERROR_INVALID_PARAMETER;
        {
            Stmt kids = Use(Sql::HasChildren);
            if (kids.Bind(1, id).Step() == SQLITE_ROW) return ERROR_ACCESS_DENIED;
        }
        Stmt dv = Use(Sql::DeleteValuesOf);
        Stmt dk = Use(Sql::DeleteKey);
        if (dv.Bind(1, id).Step() != SQLITE_DONE || dk.Bind(1, id).Step() != SQLITE_DONE)
            return registry::StatusOf(db);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (key >= HKEY_CLASSES_ROOT && key <= HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    Lock lock(TheStore().mutex);
    return TheStore().keys.Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace win
