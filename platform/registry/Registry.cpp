// The registry: a tree of keys with typed values under HKEY_CURRENT_USER, kept in a store file
// of our own that is loaded on first use and rewritten whole, safely, on every change.
//
// Store file, little-endian:
//   magic "HMRG", u32 version (2), u32 CRC-32 of every byte after it, then the root key record.
//   key record:   string name, u32 value count, value records, u32 subkey count, key records
//   value record: string name, u32 type, u32 data length, data bytes
//   string:       u32 length, bytes (no terminator)
// Version 1 stores (the same without the checksum) are still read; every write makes version 2.
//
// A store that fails its checksum or does not read back is set aside as "<store>.damaged-N"
// (N counting up, the last few kept) and reported; the settings then start empty. At the first
// load, the temporary files that killed writers left beside the store are removed.
#include "platform/registry/Registry.h"

#include "platform/files/DamagedFiles.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/files/TemporaryFiles.h"
#include "platform/system/Debug.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace Platform
{

namespace
{

constexpr std::uint32_t kStoreVersion = 2;
constexpr std::uint32_t kUncheckedStoreVersion = 1;
constexpr std::size_t kHeaderSize = 8;         // magic and version
constexpr std::size_t kCheckedHeaderSize = 12; // and the checksum
constexpr BYTE kStoreMagic[4] = {'H', 'M', 'R', 'G'};
constexpr std::size_t kMaxKeyName = 255; // Windows' limits
constexpr std::size_t kMaxValueName = 16383;
constexpr int kMaxDepth = 512;
constexpr std::size_t kMinKeyRecord = 12;   // empty name and two zero counts
constexpr std::size_t kMinValueRecord = 12; // empty name, type, zero length
constexpr const char* kDefaultStore = "/hollowmere/registry.dat";

constexpr std::uintptr_t kCurrentUserKey = 0x80000001; // Windows' value of the predefined key
constexpr std::uintptr_t kFirstKeyHandle = 0x1000;
constexpr std::uintptr_t kKeyHandleStep = 4;

struct Value
{
    std::string name; // as first spelt
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key
{
    std::string name;                                    // as first spelt
    std::map<std::string, Value> values;                 // by folded name
    std::map<std::string, std::unique_ptr<Key>> subkeys; // by folded name
};

struct OpenKey
{
    std::vector<std::string> path; // folded names from HKEY_CURRENT_USER
    REGSAM access = 0;
};

struct Store
{
    std::mutex mutex;
    std::string file; // empty: the default place
    bool loaded = false;
    std::unique_ptr<Key> root;
    std::string problem;
    // What the damaged store that was set aside is told with; "" when it was sound.
    std::string damage;
    // Why the last write failed, in words; "" once a write goes through.
    std::string writeFailure;
    std::uintptr_t nextHandle = kFirstKeyHandle;
    std::map<std::uintptr_t, OpenKey> handles;
};

// Never destroyed: keys may be closed by other objects' destructors at exit.
Store& TheStore()
{
    static Store* store = new Store;
    return *store;
}

std::string Fold(const std::string& name)
{
    std::string folded = name;
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

std::vector<std::string> SplitPath(const char* path)
{
    std::vector<std::string> names;
    std::string current;
    for (const char* c = path ? path : ""; *c; ++c)
    {
        if (*c == '\\')
        {
            if (!current.empty())
                names.push_back(current);
            current.clear();
        }
        else
        {
            current += *c;
        }
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

// ---- The store file ---------------------------------------------------------------------

void PutU32(std::vector<BYTE>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<BYTE>(value >> shift));
}

void PutBytes(std::vector<BYTE>& out, const void* data, std::size_t size)
{
    PutU32(out, static_cast<std::uint32_t>(size));
    const BYTE* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void PutKey(std::vector<BYTE>& out, const Key& key)
{
    PutBytes(out, key.name.data(), key.name.size());
    PutU32(out, static_cast<std::uint32_t>(key.values.size()));
    for (const auto& [folded, value] : key.values)
    {
        PutBytes(out, value.name.data(), value.name.size());
        PutU32(out, value.type);
        PutBytes(out, value.data.data(), value.data.size());
    }
    PutU32(out, static_cast<std::uint32_t>(key.subkeys.size()));
    for (const auto& [folded, subkey] : key.subkeys)
        PutKey(out, *subkey);
}

std::uint32_t Checksum(const std::vector<BYTE>& bytes, std::size_t from)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as a 32-bit count: large stores go in parts.
    constexpr std::size_t kPart = 1u << 30;
    for (std::size_t at = from; at < bytes.size(); at += kPart)
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(std::min(kPart, bytes.size() - at)));
    return static_cast<std::uint32_t>(crc);
}

std::vector<BYTE> Serialize(const Key& root)
{
    std::vector<BYTE> out(std::begin(kStoreMagic), std::end(kStoreMagic));
    PutU32(out, kStoreVersion);
    PutU32(out, 0); // the checksum, once what it covers is written
    PutKey(out, root);
    const std::uint32_t crc = Checksum(out, kCheckedHeaderSize);
    for (int i = 0; i < 4; ++i)
        out[kHeaderSize + static_cast<std::size_t>(i)] = static_cast<BYTE>(crc >> (8 * i));
    return out;
}

// Reads the store field by field; every length is checked against what is left.
class StoreReader
{
public:
    StoreReader(const std::vector<BYTE>& bytes) : mBytes(bytes) {}

    std::unique_ptr<Key> Read(std::string* error)
    {
        if (mBytes.size() < sizeof kStoreMagic ||
            std::memcmp(mBytes.data(), kStoreMagic, sizeof kStoreMagic) != 0)
            return Fail(error, "it is not a settings store");
        mPos = sizeof kStoreMagic;
        std::uint32_t version;
        if (!U32(&version))
            return Fail(error, "it ends inside its header");
        if (version != kStoreVersion && version != kUncheckedStoreVersion)
            return Fail(error, "its version " + std::to_string(version) + " is not known");
        if (version == kStoreVersion)
        {
            std::uint32_t stored;
            if (!U32(&stored))
                return Fail(error, "it ends inside its header");
            if (stored != Checksum(mBytes, kCheckedHeaderSize))
                return Fail(error, "its checksum does not match what it holds");
        }
        auto root = std::make_unique<Key>();
        if (!ReadKey(root.get(), 0, true))
            return Fail(error, mError);
        if (mPos != mBytes.size())
            return Fail(error, "bytes follow its end");
        return root;
    }

private:
    std::unique_ptr<Key> Fail(std::string* error, const std::string& why)
    {
        *error = why;
        return nullptr;
    }

    bool Broken(const char* why)
    {
        mError = why;
        return false;
    }

    std::size_t Left() const { return mBytes.size() - mPos; }

    bool U32(std::uint32_t* value)
    {
        if (Left() < 4)
            return false;
        *value = 0;
        for (int i = 0; i < 4; ++i)
            *value |= static_cast<std::uint32_t>(mBytes[mPos + i]) << (8 * i);
        mPos += 4;
        return true;
    }

    bool Bytes(std::size_t limit, std::vector<BYTE>* out)
    {
        std::uint32_t length;
        if (!U32(&length))
            return Broken("it ends inside a length");
        if (length > Left())
            return Broken("a length runs past its end");
        if (length > limit)
            return Broken("a name is longer than names may be");
        out->assign(mBytes.begin() + static_cast<std::ptrdiff_t>(mPos),
                    mBytes.begin() + static_cast<std::ptrdiff_t>(mPos + length));
        mPos += length;
        return true;
    }

    bool Text(std::size_t limit, std::string* out)
    {
        std::vector<BYTE> bytes;
        if (!Bytes(limit, &bytes))
            return false;
        out->assign(bytes.begin(), bytes.end());
        return true;
    }

    // A count is refused when its records could not fit in what is left.
    bool Count(std::size_t minRecord, std::uint32_t* count)
    {
        if (!U32(count))
            return Broken("it ends inside a count");
        if (*count > Left() / minRecord)
            return Broken("a count is larger than what follows");
        return true;
    }

    bool ReadKey(Key* key, int depth, bool isRoot)
    {
        if (depth > kMaxDepth)
            return Broken("its keys nest too deep");
        if (!Text(kMaxKeyName, &key->name))
            return false;
        if (!isRoot && (key->name.empty() || key->name.find('\\') != std::string::npos))
            return Broken("a key has a name no key may have");
        std::uint32_t values;
        if (!Count(kMinValueRecord, &values))
            return false;
        for (std::uint32_t i = 0; i < values; ++i)
        {
            Value value;
            if (!Text(kMaxValueName, &value.name))
                return false;
            if (!U32(&value.type))
                return Broken("it ends inside a value");
            if (!Bytes(Left(), &value.data))
                return false;
            std::string folded = Fold(value.name);
            if (key->values.count(folded))
                return Broken("a key holds two values of one name");
            key->values.emplace(folded, std::move(value));
        }
        std::uint32_t subkeys;
        if (!Count(kMinKeyRecord, &subkeys))
            return false;
        for (std::uint32_t i = 0; i < subkeys; ++i)
        {
            auto subkey = std::make_unique<Key>();
            if (!ReadKey(subkey.get(), depth + 1, false))
                return false;
            std::string folded = Fold(subkey->name);
            if (key->subkeys.count(folded))
                return Broken("a key holds two subkeys of one name");
            key->subkeys.emplace(folded, std::move(subkey));
        }
        return true;
    }

    const std::vector<BYTE>& mBytes;
    std::size_t mPos = 0;
    std::string mError;
};

std::string StorePath(const Store& store)
{
    return store.file.empty() ? GetConfigPath() + kDefaultStore : store.file;
}

bool ReadWholeFile(const std::string& path, std::vector<BYTE>* bytes, int* err)
{
    // A plain file only: a named pipe in its place would block the start for good.
    int fd = OpenRegularFile(path, O_RDONLY);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file)
    {
        *err = errno;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    BYTE buffer[1 << 14];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    bool ok = !std::ferror(file);
    *err = ok ? 0 : EIO;
    std::fclose(file);
    return ok;
}

// Loads the store once. A file that cannot be read back is set aside and the store starts empty.
void EnsureLoaded(Store& store)
{
    if (store.loaded)
        return;
    store.loaded = true;
    store.root = std::make_unique<Key>();
    std::string path = StorePath(store);
    // Writes that were killed left their temporary files here.
    RemoveStaleTemporaryFiles(std::filesystem::path(path).parent_path().string());
    std::vector<BYTE> bytes;
    int err = 0;
    std::string why;
    if (!ReadWholeFile(path, &bytes, &err))
    {
        if (err == ENOENT)
            return; // no settings yet
        why = err == EINVAL
                  ? "it is not a plain file"
                  : "it cannot be read (" + std::error_code(err, std::generic_category()).message() + ")";
    }
    else if (std::unique_ptr<Key> root = StoreReader(bytes).Read(&why))
    {
        store.root = std::move(root);
        return;
    }
    std::error_code renameError;
    std::string aside = SetAsideDamagedFile(path, renameError);
    store.problem = "The settings store " + path + " was damaged (" + why + "); ";
    store.problem += renameError ? "it could not be set aside (" + renameError.message() + ")"
                                 : "it was set aside as " + aside;
    store.problem += ", and the settings start empty.";
    store.damage = store.problem;
    ReportProblem(store.problem + "\n");
}

// Writes the store whole; on failure the change is undone from the bytes it had before.
LONG Commit(Store& store, const std::vector<BYTE>& before)
{
    std::string path = StorePath(store);
    std::vector<BYTE> bytes = Serialize(*store.root);
    std::error_code folderError;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), folderError);
    if (WriteNativeFileAtomically(path, bytes.data(), bytes.size()))
    {
        store.writeFailure.clear();
        return ERROR_SUCCESS;
    }
    store.writeFailure = DescribeError(GetLastError());
    store.problem = "The settings could not be written to " + path + " (" + store.writeFailure + ").";
    std::string ignored;
    store.root = StoreReader(before).Read(&ignored);
    if (!store.root)
        store.root = std::make_unique<Key>(); // cannot happen: 'before' is our own writing
    return ERROR_CANTWRITE;
}

// ---- Keys and handles -------------------------------------------------------------------

Key* Walk(Key* key, const std::vector<std::string>& folded)
{
    for (const std::string& name : folded)
    {
        auto it = key->subkeys.find(name);
        if (it == key->subkeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

// The key a handle stands for, or the error to return.
LONG Resolve(Store& store, HKEY handle, REGSAM needed, Key** key, OpenKey* open)
{
    std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == kCurrentUserKey)
    {
        *open = OpenKey{{}, KEY_ALL_ACCESS};
    }
    else
    {
        auto it = store.handles.find(value);
        if (it == store.handles.end())
            return ERROR_INVALID_HANDLE;
        *open = it->second;
    }
    if ((open->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    EnsureLoaded(store);
    *key = Walk(store.root.get(), open->path);
    return *key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

HKEY NewHandle(Store& store, std::vector<std::string> path, REGSAM access)
{
    std::uintptr_t value = store.nextHandle;
    store.nextHandle += kKeyHandleStep;
    store.handles[value] = OpenKey{std::move(path), access};
    return reinterpret_cast<HKEY>(value);
}

bool ValidNames(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
    {
        if (name.size() > kMaxKeyName)
            return false;
    }
    return true;
}

// Makes the keys of the path below a key that are missing; true when one was made.
bool MakePath(Key* key, const std::vector<std::string>& names, Key** last)
{
    bool made = false;
    for (const std::string& name : names)
    {
        std::unique_ptr<Key>& slot = key->subkeys[Fold(name)];
        if (!slot)
        {
            slot = std::make_unique<Key>();
            slot->name = name;
            made = true;
        }
        key = slot.get();
    }
    *last = key;
    return made;
}

// A value name with '\' names a value of a subkey: the subkey's path and the value's own name.
void SplitValueName(const char* valueName, std::vector<std::string>* keyPath, std::string* name)
{
    std::string full = valueName ? valueName : "";
    std::size_t slash = full.find_last_of('\\');
    if (slash == std::string::npos)
    {
        *name = full;
        return;
    }
    *keyPath = SplitPath(full.substr(0, slash).c_str());
    *name = full.substr(slash + 1);
}

std::vector<std::string> Folded(const std::vector<std::string>& names)
{
    std::vector<std::string> folded;
    for (const std::string& name : names)
        folded.push_back(Fold(name));
    return folded;
}

// What a value name addresses from a handle: the handle's key, the subkey path named in the
// value name (as spelt), and the value's own name.
struct ValueAddress
{
    Key* key = nullptr;
    std::vector<std::string> keyPath;
    std::string name;
};

LONG ResolveValue(Store& store, HKEY handle, REGSAM needed, const char* valueName, ValueAddress* address)
{
    OpenKey open;
    if (LONG error = Resolve(store, handle, needed, &address->key, &open))
        return error;
    SplitValueName(valueName, &address->keyPath, &address->name);
    return ERROR_SUCCESS;
}

// The value addressed, when both its key and itself exist.
Value* FindValue(const ValueAddress& address)
{
    Key* key = Walk(address.key, Folded(address.keyPath));
    if (!key)
        return nullptr;
    auto it = key->values.find(Fold(address.name));
    return it == key->values.end() ? nullptr : &it->second;
}

} // namespace

HKEY HKEY_CURRENT_USER_Key()
{
    return reinterpret_cast<HKEY>(kCurrentUserKey);
}

LONG RegCreateKeyExA(HKEY handle, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, HKEY* result,
                     DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Key* key;
    OpenKey open;
    if (LONG error = Resolve(store, handle, 0, &key, &open))
        return error;
    std::vector<std::string> names = SplitPath(subKey);
    if (!ValidNames(names))
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> before = Serialize(*store.root);
    Key* last;
    bool made = MakePath(key, names, &last);
    if (made)
    {
        if (LONG error = Commit(store, before))
            return error;
    }
    std::vector<std::string> path = open.path;
    for (const std::string& name : Folded(names))
        path.push_back(name);
    *result = NewHandle(store, std::move(path), access);
    if (disposition)
        *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExA(HKEY handle, const char* subKey, DWORD, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Key* key;
    OpenKey open;
    if (LONG error = Resolve(store, handle, 0, &key, &open))
        return error;
    std::vector<std::string> names = Folded(SplitPath(subKey));
    if (!Walk(key, names))
        return ERROR_FILE_NOT_FOUND;
    std::vector<std::string> path = open.path;
    path.insert(path.end(), names.begin(), names.end());
    *result = NewHandle(store, std::move(path), access);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY handle)
{
    if (reinterpret_cast<std::uintptr_t>(handle) == kCurrentUserKey)
        return ERROR_SUCCESS;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.handles.erase(reinterpret_cast<std::uintptr_t>(handle)) ? ERROR_SUCCESS
                                                                         : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExA(HKEY handle, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    ValueAddress address;
    if (LONG error = ResolveValue(store, handle, KEY_SET_VALUE, valueName, &address))
        return error;
    if (!ValidNames(address.keyPath) || address.name.size() > kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> before = Serialize(*store.root);
    Key* key;
    MakePath(address.key, address.keyPath, &key);
    Value& value = key->values[Fold(address.name)];
    if (value.name.empty())
        value.name = address.name;
    value.type = type;
    value.data.assign(data, data + size);
    return Commit(store, before);
}

LONG RegQueryValueExA(HKEY handle, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    ValueAddress address;
    if (LONG error = ResolveValue(store, handle, KEY_QUERY_VALUE, valueName, &address))
        return error;
    const Value* value = FindValue(address);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    DWORD needed = static_cast<DWORD>(value->data.size());
    if (type)
        *type = value->type;
    if (data)
    {
        if (*size < needed)
        {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed > 0)
            std::memcpy(data, value->data.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY handle, const char* valueName)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    ValueAddress address;
    if (LONG error = ResolveValue(store, handle, KEY_SET_VALUE, valueName, &address))
        return error;
    if (!FindValue(address))
        return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> before = Serialize(*store.root);
    Walk(address.key, Folded(address.keyPath))->values.erase(Fold(address.name));
    return Commit(store, before);
}

LONG RegDeleteKeyA(HKEY handle, const char* subKey)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    Key* key;
    OpenKey open;
    if (LONG error = Resolve(store, handle, 0, &key, &open))
        return error;
    std::vector<std::string> names = Folded(SplitPath(subKey));
    if (names.empty())
        return ERROR_INVALID_PARAMETER;
    std::string last = names.back();
    names.pop_back();
    Key* parent = Walk(key, names);
    if (!parent || !parent->subkeys.count(last))
        return ERROR_FILE_NOT_FOUND;
    std::vector<BYTE> before = Serialize(*store.root);
    parent->subkeys.erase(last);
    return Commit(store, before);
}

void SetRegistryFile(const std::string& nativePath)
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.file = nativePath;
    store.loaded = false;
    store.root.reset();
    store.problem.clear();
    store.damage.clear();
    store.writeFailure.clear();
}

std::string GetRegistryFile()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return StorePath(store);
}

std::string RegistryProblem()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    EnsureLoaded(store);
    return store.problem;
}

std::string RegistryDamage()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    EnsureLoaded(store);
    return store.damage;
}

std::string RegistryWriteFailure()
{
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.writeFailure;
}

} // namespace Platform
