#pragma once
// A record of the names one running instance uses, in a folder that several
// instances may share (a "portable" settings folder used by several users).
// The instance holds an flock on its record for its whole run; the kernel
// drops it with the process, however the process ends, so a record whose
// lock is free belongs to an instance that is gone.
#include <chrono>
#include <set>
#include <string>

namespace platform {

class UsageRecord {
 public:
  // How long the first claim waits for a lock another process holds on the
  // record: one that reads it holds a shared lock for a moment.
  static constexpr std::chrono::milliseconds kClaimPatience{1000};

  // Claims the record at path (created readable by every user), emptied of
  // what an earlier holder listed, waiting up to kClaimPatience. Unclaimed
  // when it cannot be made or another process still holds it then.
  explicit UsageRecord(const std::string& path);
  // Removes the record, then lets the lock go. A record left by a process
  // that did not get here is claimed again by the next holder; no other
  // process removes it, since a free lock may be one about to be taken.
  ~UsageRecord();
  UsageRecord(const UsageRecord&) = delete;
  UsageRecord& operator=(const UsageRecord&) = delete;

  bool Claimed() const { return fd_ >= 0; }
  // Claims the record, emptied, when it is not claimed yet, waiting up to
  // patience while another process holds a lock on it; whether it is
  // claimed now.
  bool Claim(std::chrono::milliseconds patience);
  // Adds a name (a line without a line break); false when it could not be
  // written. Any process that reads the record after the call sees it.
  bool Add(const std::string& name);

  // The names listed in every record in folder whose file name starts with
  // prefix and whose holder still runs, this process's own records
  // included. False when a record cannot be read, since its holder's names
  // are not known then.
  static bool NamesInUse(const std::string& folder, const std::string& prefix, std::set<std::string>* names);
  // prefix + this process's user id: the record of one instance where each
  // user runs one.
  static std::string NameForThisUser(const std::string& prefix);

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace platform
