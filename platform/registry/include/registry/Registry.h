// The registry: keys and values under HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE, kept in one SQLite database per user. Key and value names match without
// regard to case and keep the case they were created with. Several processes may use the same
// store at once: reads never wait for another process's write, and a write waits for another
// one's lock only a moment before it fails. A store whose file has no write permission bit, or
// that cannot be opened for writing (its folder or file is read-only to the user), is read only
// (writes fail with ERROR_ACCESS_DENIED). A damaged store, or another program's database at the
// store's path, is reported (ERROR_REGISTRY_CORRUPT, and once to the user), never replaced or
// changed. A call whose statements would run on and on (a trigger in the store's schema that
// never ends) fails with ERROR_REGISTRY_IO_FAILED after a bounded amount of work.
#pragma once

#include <cstdint>
#include <string>

#include "core/WinTypes.h"

namespace win {

using HKEY = std::uint32_t;
using REGSAM = DWORD;
using LSTATUS = LONG;

constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

constexpr LSTATUS ERROR_SUCCESS = 0;
constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
constexpr LSTATUS ERROR_OUTOFMEMORY = 14;
constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
constexpr LSTATUS ERROR_MORE_DATA = 234;
constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
constexpr LSTATUS ERROR_REGISTRY_CORRUPT = 1015;
constexpr LSTATUS ERROR_REGISTRY_IO_FAILED = 1016;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Names and string data are in the ANSI code page. A null or empty sub-key opens the key
// itself; a null or empty value name is the key's default value.
LSTATUS RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, const char* className,
                        DWORD options, REGSAM access, const void* security, HKEY* result,
                        DWORD* disposition);
LSTATUS RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LSTATUS RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type,
                       const BYTE* data, DWORD size);
// With data null, *size receives the size needed; a buffer too small gives ERROR_MORE_DATA.
LSTATUS RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
LSTATUS RegDeleteValueA(HKEY key, const char* valueName);
// Sub-keys in alphabetical order without regard to case. *nameChars holds the buffer size on
// entry and the name's length (without the terminator) on return.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameChars, DWORD* reserved,
                      char* className, DWORD* classChars, void* lastWrite);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY key, const char* subKey);
LSTATUS RegCloseKey(HKEY key);

}  // namespace win

namespace registry {

// The database file in use: $LQ_REGISTRY if set, else $XDG_DATA_HOME/linkquill/registry.db.
std::string StorePath();
// Closes the store and every open key, so that the next call opens the store afresh (tests
// point LQ_REGISTRY at a new file between cases); a damaged store is then reported anew.
void Reset();
// Where the one report of a damaged store goes: standard error unless a program says otherwise
// (null restores that). Called on the thread that found the damage.
using DamageReporter = void (*)(const std::string& message);
void SetDamageReporter(DamageReporter reporter);
// The path of the last store found damaged in this process, or "".
std::string DamagedStore();
// Why the store cannot be read, for messages: "cannot open the registry store <path>: <SQLite's
// reason>", that it is damaged, or that it is not a registry store. "" when it can be read.
// Opens the store if it is not open yet.
std::string StoreProblem();
// Why writes to the store fail: StoreProblem(), or that it can only be read (and why), or that
// a statement on it ran past its limit. "" when none of these holds.
std::string StoreWriteProblem();
// Open key handles (predefined roots not counted).
std::size_t OpenKeyCount();
// Prepared statements alive on the store's connection: each kind of call prepares its own once
// and keeps it until the store is closed.
std::size_t LiveStatementCount();

// Makes the writes of a scope one transaction of the store: another process sees all of them or
// none, and they reach the disk together. Commit keeps them; a scope that ends without it (an
// early return, an exception) undoes every one, so a failed registration leaves nothing half
// written. Each call inside stays whole on its own: a failed one is undone alone, and whether
// the rest is kept is the scope's choice. Scopes nest; an inner one undone alone leaves the
// outer one's writes, and what it kept is written only when the outer one commits.
//
// Nothing is locked before the first write, so a scope that only reads costs nothing and works
// on a read-only store; from the first write on, other processes' writes wait for the scope's
// end (a moment at most), while their reads go on and see the store as it was. The scope belongs
// to the thread that opened it: other threads' calls wait until it ends.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Keeps the scope's writes: ERROR_SUCCESS, or why they could not be written (they are then
    // undone).
    win::LSTATUS Commit();
    void Rollback();

private:
    std::uint64_t generation_;  // of the store's connection it was opened on
    bool ended_ = false;
};

}  // namespace registry
