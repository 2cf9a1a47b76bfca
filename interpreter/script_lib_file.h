// The scripts' standard input and output: the table of files scripts opened,
// and the stdio builtins over it.
//
// A script's FILE pointer is a handle block in script memory (as large as the
// platform's FILE structure, which the prelude's FILE type mirrors); the
// table maps it to the host stream, which no script ever sees. Every file
// operation first finds the handle in the table, so a script can only work on
// files it opened itself. File names go through MakeGameFilePath: files stay
// inside the game's directory.
#ifndef TVK_INTERPRETER_SCRIPT_LIB_FILE_H
#define TVK_INTERPRETER_SCRIPT_LIB_FILE_H

#include <cstdint>
#include <cstdio>

#include "interpreter/code_block.h"

namespace interp {

// What differs between the two players, chosen at run time.
struct script_stdio_settings_t {
    int file_slots;             // slots of the table; slot 0 is never used
    uint32_t file_struct_size;  // bytes of a FILE handle block
    int rename_keeps_existing;  // 1: rename fails when the new name exists
};
// 15 files at once, 148-byte FILE, rename by link and unlink.
const script_stdio_settings_t handheld_stdio_settings = {16, 148, 1};
// 19 files at once, 32-byte FILE, the C rename. The default.
const script_stdio_settings_t desktop_stdio_settings = {20, 32, 0};
// Most slots a table can have.
const int max_script_file_slots = 32;

// Changes the settings; refused (false) while a script file is open or when
// the slot count is outside 2 .. max_script_file_slots.
bool set_script_stdio_settings(const script_stdio_settings_t& settings);
const script_stdio_settings_t& script_stdio_settings();

// Prepares the table when script runs first start; later calls do nothing.
void reset_script_file_table();
// Closes every file scripts opened and frees their handles (when play is
// left). The embedding's close_script_files is meant to call this.
void close_all_script_files();
// 1 when the pointer's address is the handle of an open script file.
int is_script_file(const ptr_t& file);
// The host stream behind a script's FILE, null when it is not one (tests).
FILE* script_file_stream(const ptr_t& file);
// Files open now.
int script_open_file_count();

}  // namespace interp

#endif
