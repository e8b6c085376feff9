#pragma once
// The thread-local marks of platform/real_time_thread.h, shared by the checks
// and by the marks and hooks of real_time_hooks.cpp.
#include "platform/real_time_thread.h"

namespace platform {

extern thread_local RealTimeThread currentMark;
extern thread_local int allocationPermits;

// Writes the message with write(2) alone and ends the program.
[[noreturn]] void RealTimeFault(RealTimeThread thread, const char* what);

}  // namespace platform
