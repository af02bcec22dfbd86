// The registry store as the editor's start-up uses it: look-ups from a ProgID to its library
// (each control made by ProgID does them), a key that exists created again (each flat button
// marks its class safe as it starts), and both control libraries registered through their own
// DllRegisterServer, into a new store (a first start) and over their own registration. The
// yardsticks are SQLite alone on the same file: the same indexed look-ups through statements
// prepared once, and as many rows as a registration writes inserted in one transaction into a
// new file.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ole/ServerExports.h"
#include "registry/Registry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProgId = "HalcyrixFlatBttn.FlatBttn";
const char* const kLibraries[] = {LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY};

benchsupport::PrivateRegistry* gRegistry = nullptr;
std::vector<LqDllRegisterServerFn> gRegister;  // the libraries stay loaded for the whole run
std::string gClsid;
std::int64_t gRowsWritten = 0;  // keys and values one registration of both libraries leaves

std::string StoreFile() { return registry::StorePath(); }

std::string ReadDefault(win::HKEY root, const std::string& path) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(root, path.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return {};
    char value[512] = {};
    win::DWORD size = sizeof value - 1;
    const bool ok = win::RegQueryValueExA(key, "", nullptr, nullptr,
                                          reinterpret_cast<win::BYTE*>(value), &size) == 0;
    win::RegCloseKey(key);
    return ok ? std::string(value) : std::string();
}

bool RegisterBoth() {
    for (LqDllRegisterServerFn fn : gRegister)
        if (fn() != 0) return false;
    return true;
}

// ProgID to class to library file, as creating a control by ProgID reads them.
void LookUpProgIdToLibrary(benchmark::State& state) {
    for (auto _ : state) {
        const std::string clsid = ReadDefault(win::HKEY_CLASSES_ROOT, std::string(kProgId) + "\\CLSID");
        const std::string file =
            ReadDefault(win::HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
        if (file.empty()) state.SkipWithError("the class is not registered");
        benchmark::DoNotOptimize(file.data());
    }
}
BENCHMARK(LookUpProgIdToLibrary)->Name("registry/progid_to_library")->Unit(benchmark::kMicrosecond);

void CreateExistingKey(benchmark::State& state) {
    const std::string path = "CLSID\\" + gClsid + "\\Implemented Categories";
    for (auto _ : state) {
        win::HKEY key = 0;
        if (win::RegCreateKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                 win::KEY_WRITE, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
            state.SkipWithError("cannot open the key");
        win::RegCloseKey(key);
    }
}
BENCHMARK(CreateExistingKey)->Name("registry/create_existing_key")->Unit(benchmark::kMicrosecond);

void RegisterIntoNewStore(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        registry::Reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(StoreFile() + suffix, ec);
        state.ResumeTiming();
        if (!RegisterBoth()) state.SkipWithError("registration failed");
    }
}
BENCHMARK(RegisterIntoNewStore)->Name("registry/register_both/new_store")->Unit(benchmark::kMillisecond);

void RegisterAgain(benchmark::State& state) {
    for (auto _ : state)
        if (!RegisterBoth()) state.SkipWithError("registration failed");
}
BENCHMARK(RegisterAgain)->Name("registry/register_both/again")->Unit(benchmark::kMillisecond);

// SQLite alone: the indexed look-ups behind the ProgID's two keys and values, through
// statements prepared once, on a connection of its own to the same store.
void BareLookups(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(StoreFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* child = nullptr;
    sqlite3_stmt* value = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM keys WHERE parent = ? AND folded = ?", -1, &child, nullptr);
    sqlite3_prepare_v2(db, "SELECT type, data FROM vals WHERE key = ? AND folded = ''", -1, &value,
                       nullptr);
    std::string lowered = gClsid;
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto find = [&](std::int64_t parent, const std::string& name) -> std::int64_t {
        sqlite3_bind_int64(child, 1, parent);
        sqlite3_bind_text(child, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        const std::int64_t id = sqlite3_step(child) == SQLITE_ROW ? sqlite3_column_int64(child, 0) : 0;
        sqlite3_reset(child);
        return id;
    };
    auto read = [&](std::int64_t key) {
        sqlite3_bind_int64(value, 1, key);
        std::string text;
        if (sqlite3_step(value) == SQLITE_ROW)
            text.assign(static_cast<const char*>(sqlite3_column_blob(value, 1)),
                        static_cast<std::size_t>(sqlite3_column_bytes(value, 1)));
        sqlite3_reset(value);
        return text;
    };
    for (auto _ : state) {
        const std::string clsid = read(find(find(1, "halcyrixflatbttn.flatbttn"), "clsid"));
        const std::string file = read(find(find(find(1, "clsid"), lowered), "inprocserver32"));
        if (file.empty() || clsid.empty()) state.SkipWithError("not found");
        benchmark::DoNotOptimize(file.data());
    }
    sqlite3_finalize(child);
    sqlite3_finalize(value);
    sqlite3_close(db);
}
BENCHMARK(BareLookups)->Name("baseline/sqlite_prepared_lookups")->Unit(benchmark::kMicrosecond);

// SQLite alone: a new WAL file with the store's tables and as many rows as a registration of
// both libraries writes, all in one transaction.
void BareOneTransaction(benchmark::State& state) {
    const std::string file = (gRegistry->Dir() / "bare.db").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file + suffix, ec);
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                     " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO keys(parent, name, folded) VALUES (?, ?, ?)", -1, &ins,
                           nullptr);
        for (std::int64_t i = 0; i < gRowsWritten; ++i) {
            const std::string name = "key" + std::to_string(i);
            sqlite3_bind_int64(ins, 1, i / 4);
            sqlite3_bind_text(ins, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(ins, 3, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
    }
    state.counters["rows"] = static_cast<double>(gRowsWritten);
}
BENCHMARK(BareOneTransaction)->Name("baseline/sqlite_one_transaction_new_store")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchsupport::PrivateRegistry registry;
    if (!registry.Register({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY})) return 1;
    gRegistry = &registry;
    for (const char* library : kLibraries) {
        void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        auto fn = lib ? reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, ole::kDllRegisterServer))
                      : nullptr;
        if (!fn) {
            std::fprintf(stderr, "cannot load %s\n", library);
            return 1;
        }
        gRegister.push_back(fn);
    }
    gClsid = ReadDefault(win::HKEY_CLASSES_ROOT, std::string(kProgId) + "\\CLSID");
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(StoreFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM keys) + (SELECT count(*) FROM vals) - 3",
                           -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) gRowsWritten = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    std::printf("%s is %s; a registration of both libraries writes %lld keys and values\n", kProgId,
                gClsid.c_str(), static_cast<long long>(gRowsWritten));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
