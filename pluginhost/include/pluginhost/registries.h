#pragma once
// The three registries that the plug-in loader fills on the main thread
// during start-up. Afterwards they are only read, without a lock.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pluginhost {

struct PluginItem {
  const void* record;
  std::string name;
};

// Rows in ascending record address, compared as signed 64-bit integers; every
// lookup walks them in this order.
const std::vector<PluginItem>& PluginItems();
// PluginHost::Register: 0 for a null name or record, or once registration is
// closed; otherwise files record -> copy of name (replacing the name of a
// record filed before) and returns 1.
int Register(const char* name, const void* record);
// After start-up Register answers 0 (the registries are read without a lock
// from then on). Reopened by ClearPluginItemRegistry.
void CloseRegistration();

// PluginHost::GetFunc: null for a null name, else the value registered under
// exactly that name (case-sensitive), or null.
void* GetFunc(const char* name);
void AddHostFunction(const char* name, void* value);

struct LoadedModule {
  std::string path;  // full path, UTF-8
  void* handle;
};
// Ascending byte order of the paths.
const std::vector<LoadedModule>& PluginModules();
void AddPluginModule(const std::string& path, void* handle);

void ClearPluginModuleTable();
void ClearPluginItemRegistry();
void ClearHostFunctionRegistry();

}  // namespace pluginhost
