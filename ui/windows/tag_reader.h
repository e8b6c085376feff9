#pragma once
// The properties window's background reader: a thread that makes one
// FileTagger per path, in order, skipping paths no "tagger" item accepts, and
// keeps the finished taggers until the UI thread takes them, oldest first.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileTagger;

namespace ui::windows {

class TagReader {
 public:
  using MakeTagger = FileTagger* (*)(const char* path);

  // By default taggers come from the plug-ins' "tagger" items.
  explicit TagReader(MakeTagger makeTagger = nullptr);
  ~TagReader();  // stops
  TagReader(const TagReader&) = delete;
  TagReader& operator=(const TagReader&) = delete;

  // Starts reading `paths` unless a thread runs already.
  void Start(std::vector<std::string> paths);
  // The oldest tagger made and not yet taken, or null. UI thread. Waits while
  // the thread is opening a file.
  std::unique_ptr<FileTagger> TakeOldest();
  // Ends the thread (after the file it is opening), destroys the taggers not
  // taken and forgets the paths.
  void Stop();

  bool IsRunning() const { return thread_.joinable(); }

 private:
  void Run();

  MakeTagger makeTagger_;
  std::vector<std::string> paths_;  // written before the thread starts, then only read
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;  // guards nextPath_ and finished_
  size_t nextPath_ = 0;
  std::deque<FileTagger*> finished_;  // newest first
};

}  // namespace ui::windows
