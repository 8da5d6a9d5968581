// FileWriter: atomic file replacements (Storage::WriteFileAtomic, with its fsyncs) done by a
// background thread, so a save never stalls a frame.
//
// Each path has at most one pending write: a newer one replaces it, so the newest bytes always
// win, and writes of one path reach the disk in the order they were asked for. Flush waits until
// everything asked so far is on disk or has failed; the writer flushes when it is destroyed, and
// the process-wide one (Shared) is destroyed at exit, so a save right before the game quits is
// kept. A failed write is logged by Storage, followed by the caller's note. Where there are no
// threads (a browser build without pthreads) every write happens at once, in the caller.
//
// Every write gets a sequence number (1, 2, ...); DurableUpTo tells how far the writes have
// come, so a caller can wait, frame by frame and without blocking, until a record it asked for
// is on disk before it shows what follows from it.
#pragma once

#include <condition_variable>
#include <cstdint>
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
  // Returns the write's sequence number.
  uint64_t Write(std::string path, std::string bytes, std::string failureNote = {});
  // The largest N such that every write numbered up to N has finished: its bytes (or a newer
  // write's of the same path) fsync'd and renamed into place, or the write failed and was logged
  // (nothing would ever make it durable, so a failure ends a wait too; see failures()).
  uint64_t DurableUpTo();
  // The sequence number of the last write asked for (0 before the first).
  uint64_t lastWrite();
  // How many writes have failed so far.
  uint64_t failures();
  // Returns once every write asked for before the call is done (or failed and was logged).
  void Flush();

  // The process-wide writer the game's saves go through.
  static FileWriter& Shared();

 private:
  struct Job {
    std::string path, bytes, note;
    uint64_t seq = 0;
  };
  static bool Run(const Job& job);
  void Loop();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::vector<Job> pending_;
  bool busy_ = false;
  uint64_t busySeq_ = 0;  // the job being written, while busy_
  uint64_t lastSeq_ = 0;  // the newest sequence number handed out
  uint64_t failures_ = 0;
  bool stop_ = false;
  std::thread thread_;  // started on the first write
};

}  // namespace eng
