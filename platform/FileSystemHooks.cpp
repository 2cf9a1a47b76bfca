/*
 * Supplies the hook table's default working-directory lookup through getcwd.
 */
#include "platform/FileSystemHooks.h"

#include <unistd.h>

// getcwd returns null when the path does not fit, giving false.
bool ProcessWorkingDirectory(char* buffer, size_t size) { return getcwd(buffer, size) != nullptr; }
