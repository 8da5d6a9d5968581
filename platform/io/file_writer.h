// FileWriter: atomic file replacements (Storage::WriteFileAtomic, with its fsyncs) done by a
// background thread, so a save never stalls a frame.
//
// Each path has at most one pending write: a newer one replaces it, so the newest bytes always
// win, and writes of one path reach the disk in the order they were asked for. Flush waits until
// everything asked so far is on disk or has failed; the writer flushes when it is destroyed, and
// the process-wide one (Shared) is destroyed at exit, so a save right before the game quits is
// kept. A failed write is logged by Storage, followed by the caller's note. Where there are no
// threads (a browser build without pthreads) every write happens at once, in the caller.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class FileWriter {
 public:
  FileWriter();
  ~FileWriter();  // flushes, then stops the thread
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Queues `bytes` to replace `path`; `failureNote` is logged as an error if the write fails.
  void Write(std::string path, std::string bytes, std::string failureNote = {});
  // Returns once every write asked for before the call is done (or failed and was logged).
  void Flush();

  // The process-wide writer the game's saves go through.
  static FileWriter& Shared();

 private:
  struct Job {
    std::string path, bytes, note;
  };
  static void Run(const Job& job);
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<Job> pending_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;  // started on the first write
};

}  // namespace eng
