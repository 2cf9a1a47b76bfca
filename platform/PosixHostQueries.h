// What the file utilities ask a POSIX host about its processes and folders,
// for the temporary files a save leaves when its process is killed.
#ifndef TVK_PLATFORM_POSIXHOSTQUERIES_H
#define TVK_PLATFORM_POSIXHOSTQUERIES_H

#include <string>
#include <vector>

// This process's id.
long HostProcessId();

// True only when the host says no process of that id exists: a process of
// another user, or an answer the host will not give, counts as running.
bool HostProcessHasEnded(long processId);

// The names of the folder's entries ("." and ".." left out); empty when it
// cannot be listed.
std::vector<std::string> HostFolderEntries(const std::string& folder);

#endif
