/*
 * Keeps three tables as sorted vectors: item records by address, host functions by name and loaded
 * modules by path. Each add finds its place by binary search and overwrites the row when the key
 * is already there, so a key appears once. GetFunc depends on the order that AddHostFunction
 * maintains, so both must compare names the same way.
 */
#include "pluginhost/registries.h"

#include <algorithm>
#include <cstring>

namespace pluginhost {
namespace {

std::vector<PluginItem>& Items() {
  static std::vector<PluginItem> items;
  return items;
}

struct HostFunction {
  std::string name;
  void* value;
};
std::vector<HostFunction>& Functions() {
  static std::vector<HostFunction> functions;
  return functions;
}

std::vector<LoadedModule>& Modules() {
  static std::vector<LoadedModule> modules;
  return modules;
}

// Guards the item registry only; host functions and modules can still be added once it is set.
bool g_registrationClosed = false;

// The key is signed, so on a 64-bit platform an address with its top bit set becomes negative and
// sorts before the others.
int64_t AddressKey(const void* record) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(record)); }

// Byte order with bytes compared as unsigned values (std::string's compare
// uses char_traits<char>, which compares as unsigned char).
bool ByteLess(const std::string& a, const std::string& b) { return a.compare(b) < 0; }

}  // namespace

const std::vector<PluginItem>& PluginItems() { return Items(); }

int Register(const char* name, const void* record) {
  if (!name || !record || g_registrationClosed) return 0;
  std::vector<PluginItem>& items = Items();
  // Finds the first row whose address is not below the new one. With rows at 100 and 300, record
  // 200 goes in before 300, while record 300 finds its own row.
  auto at =
      std::lower_bound(items.begin(), items.end(), AddressKey(record),
                       [](const PluginItem& item, int64_t key) { return AddressKey(item.record) < key; });
  if (at != items.end() && at->record == record) {
    // A record has one name at a time: filed as "tagger" and then as "apic", it is found only as
    // "apic".
    at->name = name;
  } else {
    // Inserting can move the rows, so no iterator or reference into PluginItems() may be held
    // across a registration.
    items.insert(at, PluginItem{record, name});
  }
  return 1;
}

void CloseRegistration() { g_registrationClosed = true; }

void* GetFunc(const char* name) {
  if (!name) return nullptr;
  const std::vector<HostFunction>& functions = Functions();
  std::string key = name;
  auto at = std::lower_bound(functions.begin(), functions.end(), key,
                             [](const HostFunction& f, const std::string& k) { return ByteLess(f.name, k); });
  // The search stops at the first name not below the key, so equality must be tested:
  // "GetDiskReadMod" lands on "GetDiskReadMode" and has to give null.
  return (at != functions.end() && at->name == key) ? at->value : nullptr;
}

// Unlike in GetFunc, name must not be null here, since it goes straight into a std::string.
void AddHostFunction(const char* name, void* value) {
  std::vector<HostFunction>& functions = Functions();
  std::string key = name;
  auto at = std::lower_bound(functions.begin(), functions.end(), key,
                             [](const HostFunction& f, const std::string& k) { return ByteLess(f.name, k); });
  if (at != functions.end() && at->name == key) {
    at->value = value;
  } else {
    functions.insert(at, HostFunction{key, value});
  }
}

const std::vector<LoadedModule>& PluginModules() { return Modules(); }

void AddPluginModule(const std::string& path, void* handle) {
  std::vector<LoadedModule>& modules = Modules();
  auto at = std::lower_bound(modules.begin(), modules.end(), path,
                             [](const LoadedModule& m, const std::string& p) { return ByteLess(m.path, p); });
  if (at != modules.end() && at->path == path) {
    at->handle = handle;
  } else {
    modules.insert(at, LoadedModule{path, handle});
  }
}

// Drops the rows without unloading anything. FreePluginModules takes its handles from this table,
// so it has to run first.
void ClearPluginModuleTable() { Modules().clear(); }

// Empties the rows and reopens registration together, so a later load can file its records again.
void ClearPluginItemRegistry() {
  Items().clear();
  g_registrationClosed = false;
}

void ClearHostFunctionRegistry() { Functions().clear(); }

}  // namespace pluginhost
