// The temporary file a save writes before renaming it over the file it
// replaces, held by its writer from its creation to its rename.
//
// Whether a temporary is still being written cannot be told from the
// process id in its name: a program in another PID namespace (a container
// sharing the folder) or on another host (a network file system) does not
// see the writer's process, and a process id is handed out again. So the
// writer holds a lock (flock) on its temporary from the moment it creates
// it, and a temporary is abandoned exactly when nobody holds it: its
// writer has finished, failed or been killed (the host lets go of a killed
// process's locks). RemoveIfAbandoned removes a temporary only while
// holding its lock itself, so no writer can hold it meanwhile.
//
// The creation is exclusive (O_EXCL): two writers that chose the same name
// (the same process id in two namespaces) never write into one file. A
// remover may take a temporary between its creation and its lock; the
// writer sees its name gone and takes another.
//
// The content goes through a stream that remembers why its first write
// failed (a full disk, the file-size limit), whatever the stream's buffer
// dropped and whatever errno says by the time the save looks.
#ifndef TVK_PLATFORM_HELDTEMPORARYFILE_H
#define TVK_PLATFORM_HELDTEMPORARYFILE_H

#include <sys/types.h>

#include <cstdio>
#include <string>

class HeldTemporaryFile {
 public:
  enum class Creation {
    kCreated,    // created, held, Stream() ready
    kNameTaken,  // a file of that name is there (or a remover took it): try another name
    kFailed,     // errno says why (EISDIR for a folder of that name)
  };
  enum class Removal {
    kRemoved,  // nobody held it: it is gone
    kHeld,     // a writer holds it
    kGone,     // no such file (any more)
    kKept,     // not a regular file, or it could not be looked at or removed
  };

  HeldTemporaryFile() = default;
  // Lets go of the file as Abandon does.
  ~HeldTemporaryFile();
  HeldTemporaryFile(const HeldTemporaryFile&) = delete;
  HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;

  Creation Create(const std::string& path);
  const std::string& Path() const { return path_; }
  // Where the content is written; valid from Create to Finish.
  FILE* Stream() const { return stream_; }
  // The errno of the first write to the file that failed, 0 when none did.
  int WriteError() const { return writeError_; }
  // Flushes the stream, puts the bytes on the disk and closes the stream;
  // the file stays held. False, with errno set to the reason, when any
  // write, the flush, the sync or the close failed.
  bool Finish();
  // Renames the file over the target, then lets go of it. False with errno,
  // the file still held (for Remove).
  bool RenameOver(const char* target);
  // Removes the file and lets go of it (a save that failed or stopped).
  void Remove();
  // Lets go of the file where it is, as a process ending would.
  void Abandon();

  // Removes the file at the path when nobody holds it.
  static Removal RemoveIfAbandoned(const std::string& path);

 private:
  static ssize_t WriteCookie(void* cookie, const char* bytes, size_t size);
  static int SeekCookie(void* cookie, off64_t* offset, int whence);
  void CloseStream();

  std::string path_;
  int holdFd_ = -1;   // holds the lock until the rename or removal
  int writeFd_ = -1;  // the stream's descriptor (same open file), closed by Finish
  FILE* stream_ = nullptr;
  int writeError_ = 0;
};

#endif
