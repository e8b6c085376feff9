// A child of the write-behind test: writes the keys k0 .. k<count - 1> of
// section "s" with the values 0 .. count - 1, one per millisecond, with the
// program's write-behind on, and is killed somewhere along the way.
//   ini_burst_writer PATH COUNT
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ini_file.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  IniFile settings(argv[1]);
  const int count = std::atoi(argv[2]);
  platform::SetIniWriteBehind(true);
  for (int i = 0; i < count; ++i) {
    settings.WriteIniInt(("k" + std::to_string(i)).c_str(), i, "s");
    ::usleep(1000);
  }
  platform::SetIniWriteBehind(false);
  return 0;
}
