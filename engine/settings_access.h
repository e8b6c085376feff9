#pragma once
// Settings are read afresh at every use (nothing is cached), so a value the
// preferences window writes is seen by the next reader. Without a settings
// object (unit tests, or after shut-down freed it) the default comes back.
#include <string>

namespace engine {

int ReadPreferenceInt(const char* key, int defaultValue);
// Writes an integer as "%d" into section "preferences"; nothing without a
// settings object.
void WritePreferenceInt(const char* key, int value);

}  // namespace engine
