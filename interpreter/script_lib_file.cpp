// The stdio builtins and the table of files scripts opened.
#include "interpreter/script_lib_file.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "foundation/FileOpenMode.h"
#include "foundation/GameFileOpen.h"
#include "foundation/GameFilePath.h"
#include "interpreter/builtin_work.h"
#include "interpreter/script_format.h"
#include "interpreter/script_library.h"
#include "interpreter/script_memory.h"
#include "interpreter/script_scan.h"
#include "platform/tvkLog.h"

namespace interp {

namespace {

// Each fopen numbers its slot with the open counter, which starts here and goes up by one for
// every successful fopen.
const uint32_t first_open_number = 4;

// One entry of the table of script files, linking a host stream to the FILE block the script
// holds; freopen keeps the block and its open number while the stream and name change.
struct file_slot_t {
    FILE* stream;           // host stream; null when the slot is free
    script_addr_t handle;   // the script's FILE: a block in script memory
    uint32_t open_number;   // value of the open counter when filled
    char name[script_text_length];  // the name as the script gave it
};

// Index 0 is never filled: every search and fill starts at 1 and stops before settings.file_slots,
// so at most file_slots - 1 files are open at once.
file_slot_t slots[max_script_file_slots];
// Only set_script_stdio_settings changes these, and only while no script file is open.
script_stdio_settings_t settings = desktop_stdio_settings;
uint32_t open_counter = first_open_number;
// Set by the first reset_script_file_table; later resets leave the table as it is.
bool table_ready = false;

// Finds the open slot whose FILE block starts at the pointer's address; the pointer's area is not
// compared, and a null address or a freed slot matches nothing.
file_slot_t* slot_of(const ptr_t& file) {
    if (!file.p)
        return nullptr;
    for (int index = 1; index < settings.file_slots; index++)
        if (slots[index].stream && slots[index].handle == file.p)
            return &slots[index];
    return nullptr;
}

// The area runs from the block's start over file_struct_size bytes, the size fopen allocated.
ptr_t handle_pointer(const file_slot_t& slot) {
    return ptr_t{slot.handle, slot.handle, slot.handle + settings.file_struct_size};
}

// Freeing the block and zeroing the slot leaves its stream null, which is what marks the slot free
// for slot_of and fopen.
void free_slot(file_slot_t* slot) {
    script_memory().free(slot->handle);
    *slot = file_slot_t{};
}

// Used for failed closes and writes; the call still answers with the result it got.
void report_write_error(const file_slot_t* slot) {
    tvkLog(TVK_LOG_WARNING, "SCRIPT", "writing to script file \"%s\" failed", slot->name);
}

// The path of a script's file name, or null (logged) when it is refused.
const char* game_path_of(const ptr_t& name_pointer, char* name, size_t size) {
    // Fails for a null pointer, an unterminated text or one of size bytes or more, leaving name
    // empty; only the non-null cases are logged.
    if (!copy_script_text(name_pointer, name, size)) {
        if (name_pointer.p)
            tvkLog(TVK_LOG_WARNING, "SCRIPT", "file name refused: not a text of at most %u characters",
                   unsigned(size - 1));
        return nullptr;
    }
    // The copied name goes to MakeGameFilePath, and its answer is returned as it stands.
    return MakeGameFilePath(name);
}

// The letters of a script's mode that the C library reads (the first and
// six more, FileOpenMode.h), from a mode of any length: the rest is passed
// over unread. False (logged) when the pointer reaches no text, or its area
// ends before the mode does within those letters.
typedef char mode_letters_t[FileOpenMode::kLettersRead + 1];
// Only seven letters and one more are looked at: a terminated mode such as "rb" is copied whole,
// and a mode of 20 letters comes back unterminated with length 8, of which the first 7 are copied.
bool read_mode_letters(const char* builtin, const ptr_t& mode_pointer, const char* name, mode_letters_t letters) {
    const uint32_t read = FileOpenMode::kLettersRead;
    script_text_t text = script_text_within(mode_pointer, read);
    // An unterminated text shorter than the letters read means the area ended inside the mode, so
    // nothing reliable can be read.
    if (!text.text || (!text.terminated && text.length < read)) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "%s of \"%s\" refused: no mode text", builtin, name);
        letters[0] = 0;
        return false;
    }
    // Caps the copy for the too-long case, whose length is one more than the letters read.
    uint32_t length = text.length < read ? text.length : read;
    memcpy(letters, text.text, length);
    letters[length] = 0;
    return true;
}

// A pointer that names no open file reads as being at the end (1).
val_t feof_builtin() {
    file_slot_t* slot = slot_of(script_args_t::current().pointer_at(0));
    return int_value(slot ? feof(slot->stream) != 0 : 1);
}

// A position that fails or does not fit an int32 comes back as -1.
val_t ftell_builtin() {
    file_slot_t* slot = slot_of(script_args_t::current().pointer_at(0));
    if (!slot)
        return int_value(-1);
    long position = ftell(slot->stream);
    return int_value(position < 0 || position > INT32_MAX ? -1 : int32_t(position));
}

// Steps run in order: name, already-open check, mode, free slot, FILE block, then the host open,
// so nothing is taken before the name and mode pass.
val_t fopen_builtin() {
    script_args_t args = script_args_t::current();
    char name[script_text_length];
    mode_letters_t mode;
    const char* path = game_path_of(args.pointer_at(0), name, sizeof name);
    if (!path)
        return null_pointer_result();
    // A name already open gives back the same FILE, compared by the name as the script gave it,
    // without reading the mode.
    for (int index = 1; index < settings.file_slots; index++)
        if (slots[index].stream && strcmp(slots[index].name, name) == 0)
            return pointer_result(handle_pointer(slots[index]));
    if (!read_mode_letters("fopen", args.pointer_at(1), name, mode))
        return null_pointer_result();
    file_slot_t* slot = nullptr;
    for (int index = 1; index < settings.file_slots && !slot; index++)
        if (!slots[index].stream)
            slot = &slots[index];
    if (!slot) {
        tvkLog(TVK_LOG_WARNING, "SCRIPT", "fopen of \"%s\" refused: %d script files are open already", name,
               settings.file_slots - 1);
        return null_pointer_result();
    }
    // The block is zeroed so that the script sees no leftover bytes through its FILE.
    script_addr_t handle = script_memory().allocate_zeroed(settings.file_struct_size);
    if (!handle)
        return null_pointer_result();
    FILE* stream = OpenGameFile(path, mode);
    // The block is given back when the host open fails, so a failed fopen holds nothing.
    if (!stream) {
        script_memory().free(handle);
        return null_pointer_result();
    }
    slot->stream = stream;
    slot->handle = handle;
    slot->open_number = open_counter++;
    memcpy(slot->name, name, sizeof name);
    return pointer_result(handle_pointer(*slot));
}

// The new file is opened before the old stream is closed, as C's freopen
// closes it whether or not the new open succeeds. When the name or the mode
// is refused or the open failed, the slot is freed too, so the script's FILE
// no longer names anything.
val_t freopen_builtin() {
    script_args_t args = script_args_t::current();
    // The FILE comes third, as in C's freopen; one that names no open file changes nothing.
    file_slot_t* slot = slot_of(args.pointer_at(2));
    if (!slot)
        return null_pointer_result();
    char name[script_text_length];
    mode_letters_t mode;
    const char* path = game_path_of(args.pointer_at(0), name, sizeof name);
    // A refused name skips the mode check, and either refusal leaves stream null without an open.
    FILE* stream = path && read_mode_letters("freopen", args.pointer_at(1), name, mode) ? OpenGameFile(path, mode) : nullptr;
    if (fclose(slot->stream) != 0)
        report_write_error(slot);
    if (!stream) {
        // The slot and its FILE block are freed, so the script's FILE now names nothing.
        free_slot(slot);
        return null_pointer_result();
    }
    // The slot keeps its handle and open number; only the stream and the name change.
    slot->stream = stream;
    memcpy(slot->name, name, sizeof name);
    return pointer_result(handle_pointer(*slot));
}

// Answers 1 when fputc wrote the byte and 0 on EOF, as the sink expects.
int file_put(void* state, char c) {
    return fputc(static_cast<unsigned char>(c), static_cast<FILE*>(state)) != EOF;
}

// The 4 KiB run is filled once and written again and again: 10000 copies go out as 4096, 4096 and
// 1808 bytes.
uint32_t file_put_run(void* state, char c, uint32_t count) {
    char run[4096];
    memset(run, c, sizeof run < count ? sizeof run : count);
    uint32_t written = 0;
    while (written < count) {
        size_t part = count - written < sizeof run ? count - written : sizeof run;
        size_t put = fwrite(run, 1, part, static_cast<FILE*>(state));
        written += uint32_t(put);
        // A short write ends the run; the count of bytes taken tells the formatter it was refused.
        if (put < part)
            break;
    }
    return written;
}

// No open file answers 0 characters, and nothing is formatted.
val_t fprintf_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(0));
    if (!slot)
        return int_value(0);
    script_text_t format = script_text(args.pointer_at(1));
    format_sink_t sink = {file_put, slot->stream, file_put_run};
    // Arguments from index 2 on feed the conversions, after the FILE and the format.
    int count = format_output(sink, format.text, format.length, args, 2);
    // The stream's error flag is checked after formatting and reported through the log.
    if (ferror(slot->stream))
        report_write_error(slot);
    return int_value(count);
}

// The script buffer being filled by sprintf; written counts the characters before the terminator.
struct text_sink_state_t {
    unsigned char* bytes;
    uint32_t capacity;  // bytes including the terminator
    uint32_t written;
};

// One byte is always kept for the terminator, which is rewritten after each character: with
// capacity 4, three characters are taken and the fourth is refused.
int text_put(void* state, char c) {
    text_sink_state_t* text = static_cast<text_sink_state_t*>(state);
    if (text->written + 1 >= text->capacity)
        return 0;
    text->bytes[text->written++] = static_cast<unsigned char>(c);
    text->bytes[text->written] = 0;
    return 1;
}

// Takes as many copies as fit before the terminator: capacity 10 with 3 written and 100 asked
// gives 6.
uint32_t text_put_run(void* state, char c, uint32_t count) {
    text_sink_state_t* text = static_cast<text_sink_state_t*>(state);
    if (text->written + 1 >= text->capacity)
        return 0;
    uint32_t room = text->capacity - 1 - text->written;
    uint32_t taken = count < room ? count : room;
    memset(text->bytes + text->written, static_cast<unsigned char>(c), taken);
    text->written += taken;
    text->bytes[text->written] = 0;
    return taken;
}

// The text is cut to the buffer's area (255 bytes for a buffer without one)
// and always terminated.
val_t sprintf_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t buffer = args.pointer_at(0);
    // The room counts from the buffer's address to the end of its area or of script memory.
    uint32_t capacity = script_area_room(buffer);
    // Only a pointer without an area (or an inverted one, whose room is already 0) is capped to
    // 255; the unsafe pointer keeps its full room.
    if (buffer.sp >= buffer.ep && capacity > script_text_length - 1)
        capacity = script_text_length - 1;
    // With capacity 0 no bytes are fetched, and text_put then refuses every character, so nothing
    // is written.
    text_sink_state_t state = {capacity ? script_area_bytes(buffer, capacity) : nullptr, capacity, 0};
    if (state.bytes)
        state.bytes[0] = 0;
    script_text_t format = script_text(args.pointer_at(1));
    format_sink_t sink = {text_put, &state, text_put_run};
    int count = format_output(sink, format.text, format.length, args, 2);
    // A zero count also comes from a buffer too small for even one character; -1 gives no message.
    if (count == 0)
        builtin_message("sprintf creating an empty string");
    return int_value(count);
}

val_t fgetc_builtin() {
    file_slot_t* slot = slot_of(script_args_t::current().pointer_at(0));
    return int_value(slot ? fgetc(slot->stream) : -1);
}

val_t fputc_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(1));
    if (!slot)
        return int_value(-1);
    // The int is cut to an unsigned char before writing, as C's fputc does.
    int result = fputc(static_cast<unsigned char>(args.int_at(0)), slot->stream);
    if (result == EOF)
        report_write_error(slot);
    return int_value(result);
}

val_t fputs_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(1));
    if (!slot)
        return int_value(-1);
    script_text_t text = script_text(args.pointer_at(0));
    if (!text.text)
        return int_value(-1);
    // An unterminated text is reported but still written, up to where its area ends.
    if (!text.terminated)
        builtin_message("Access beyond array\n");
    bool written = true;
    // Each slice answers whether all its bytes went out; a short write marks the call as failed.
    work_in_slices(text.length, [&](uint64_t offset, uint64_t length) {
        written = fwrite(text.text + offset, 1, length, slot->stream) == length;
        return written;
    });
    if (!written) {
        report_write_error(slot);
        return int_value(-1);
    }
    // Success answers 1, a non-negative value as C's fputs allows.
    return int_value(1);
}

// At most count - 1 characters, up to and with a line end, as C's fgets
// reads them (null when the file gives none or fails). A line of any length
// is read in slices reported as work: when the runs are to end the call
// stops there, with what it read so far terminated.
char* read_line(FILE* stream, char* bytes, uint32_t count) {
    // Bytes read so far, which is also where the terminator goes.
    uint32_t read = 0;
    bool failed = false;
    bool ended = false;  // at a line end or the end of the file
    // The stream is locked once for the whole line, so each byte uses the unlocked getc.
    flockfile(stream);
    while (read + 1 < count && !ended) {
        // A slice is the smaller of what remains before the terminator's byte and
        // vm_work_slice_bytes.
        uint32_t slice = count - 1 - read < vm_work_slice_bytes ? count - 1 - read : vm_work_slice_bytes;
        uint32_t slice_end = read + slice;
        uint32_t slice_start = read;
        while (read < slice_end) {
            int c = getc_unlocked(stream);
            if (c == EOF) {
                failed = ferror_unlocked(stream) != 0;
                ended = true;
                break;
            }
            bytes[read++] = char(c);
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        // The bytes of each slice count as work; when the runs are to end, the line stops here,
        // terminated.
        if (vm_builtin_work(read - slice_start))
            break;
    }
    funlockfile(stream);
    bytes[read] = 0;
    // With count 1 the loop never runs and an empty text comes back, as in C; EOF before any byte
    // or a read error gives null.
    if (failed || (ended && read == 0))
        return nullptr;
    return bytes;
}

val_t fgets_builtin() {
    script_args_t args = script_args_t::current();
    ptr_t buffer = args.pointer_at(0);
    file_slot_t* slot = slot_of(args.pointer_at(2));
    int32_t count = args.int_at(1);
    // A count below 1 reads nothing and gives null.
    if (!slot || count < 1)
        return null_pointer_result();
    // A count past the buffer's area is reported and cut: room 10 and count 16 give overflow 6, so
    // at most 9 characters are read.
    int64_t overflow = area_overflow(buffer, uint32_t(count));
    if (overflow > 0)
        count -= int32_t(overflow);
    if (count < 1)
        return null_pointer_result();
    // After the cut every byte up to count lies inside the area, so the bytes are reachable.
    char* bytes = reinterpret_cast<char*>(script_area_bytes(buffer, uint32_t(count)));
    if (!read_line(slot->stream, bytes, uint32_t(count)))
        return null_pointer_result();
    return pointer_result(buffer);
}

// fread and fwrite move whole elements only, and no more of them than the
// buffer's area holds.
uint32_t fitting_elements(const ptr_t& buffer, uint32_t size, uint32_t count) {
    if (size == 0 || count == 0)
        return 0;
    // The product is worked in 64 bits, so two large 32-bit sizes do not wrap before the check.
    uint64_t wanted = uint64_t(size) * count;
    if (area_overflow(buffer, wanted) <= 0)
        return count;
    // Too many asked is reported, then cut to whole elements: room 10 with size 4 gives 2.
    return script_area_room(buffer) / size;
}

val_t fread_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(3));
    if (!slot)
        return int_value(0);
    ptr_t buffer = args.pointer_at(0);
    uint32_t size = args.uint_at(1);
    // The cut count keeps size * count within the area, so the product fits 32 bits.
    uint32_t count = fitting_elements(buffer, size, args.uint_at(2));
    if (!count)
        return int_value(0);
    // Read as bytes, in slices: the elements read are the whole ones among
    // them, as C's fread counts them.
    unsigned char* bytes = script_area_bytes(buffer, size * count);
    uint64_t read = 0;
    work_in_slices(uint64_t(size) * count, [&](uint64_t offset, uint64_t length) {
        size_t got = fread(bytes + offset, 1, length, slot->stream);
        read += got;
        return got == length;
    });
    // Only whole elements count: 10 bytes read with size 4 answer 2.
    return uint_result(uint32_t(read / size));
}

val_t fwrite_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(3));
    if (!slot)
        return int_value(0);
    ptr_t buffer = args.pointer_at(0);
    uint32_t size = args.uint_at(1);
    uint32_t count = fitting_elements(buffer, size, args.uint_at(2));
    if (!count)
        return int_value(0);
    const unsigned char* bytes = script_area_bytes(buffer, size * count);
    uint64_t written = 0;
    bool whole = work_in_slices(uint64_t(size) * count, [&](uint64_t offset, uint64_t length) {
        size_t put = fwrite(bytes + offset, 1, length, slot->stream);
        written += put;
        return put == length;
    });
    // Write failures are logged only under this condition; the answer is the whole elements
    // written.
    if (whole && written != uint64_t(size) * count)
        report_write_error(slot);
    return uint_result(uint32_t(written / size));
}

val_t fclose_builtin() {
    file_slot_t* slot = slot_of(script_args_t::current().pointer_at(0));
    if (!slot)
        return int_value(-1);
    // The slot and its FILE block are freed whatever fclose answers; the result is passed on.
    int result = fclose(slot->stream);
    if (result != 0)
        report_write_error(slot);
    free_slot(slot);
    return int_value(result);
}

// These two adapt a host stream to the scanner's source, getting and putting back one character.
int file_get(void* state) {
    return fgetc(static_cast<FILE*>(state));
}

void file_unget(void* state, int c) {
    ungetc(c, static_cast<FILE*>(state));
}

val_t fscanf_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(0));
    if (!slot)
        return int_value(-1);
    script_text_t format = script_text(args.pointer_at(1));
    scan_source_t source = {file_get, file_unget, slot->stream};
    return int_value(scan_input(source, format.text, format.length, args, 2));
}

struct text_source_state_t {
    const char* text;
    uint32_t length;
    uint32_t position;
};

// Answers -1 once the input's length is used up, so scanning never reads past the text's zero byte
// or area.
int text_get(void* state) {
    text_source_state_t* source = static_cast<text_source_state_t*>(state);
    if (source->position >= source->length)
        return -1;
    return static_cast<unsigned char>(source->text[source->position++]);
}

// Steps back one place without storing the character, since the text already holds it; at the
// start it does nothing.
void text_unget(void* state, int) {
    text_source_state_t* source = static_cast<text_source_state_t*>(state);
    if (source->position > 0)
        source->position--;
}

val_t sscanf_builtin() {
    script_args_t args = script_args_t::current();
    script_text_t input = script_text(args.pointer_at(0));
    // An input that reaches no text answers -1 and nothing is scanned.
    if (!input.text)
        return int_value(-1);
    script_text_t format = script_text(args.pointer_at(1));
    text_source_state_t state = {input.text, input.length, 0};
    scan_source_t source = {text_get, text_unget, &state};
    return int_value(scan_input(source, format.text, format.length, args, 2));
}

// Both names are confined to the game's directory. The handheld's rename
// never replaces an existing file.
val_t rename_builtin() {
    script_args_t args = script_args_t::current();
    char old_name[script_text_length];
    char new_name[script_text_length];
    const char* old_path = game_path_of(args.pointer_at(0), old_name, sizeof old_name);
    if (!old_path)
        return int_value(-1);
    // The old path is copied into this frame's buffer before the new name is made into a path.
    char old_copy[4096];
    snprintf(old_copy, sizeof old_copy, "%s", old_path);
    const char* new_path = game_path_of(args.pointer_at(1), new_name, sizeof new_name);
    if (!new_path)
        return int_value(-1);
    struct stat existing;
    // With rename_keeps_existing set, a target that stat finds is refused with -1 and nothing is
    // renamed.
    if (settings.rename_keeps_existing && stat(new_path, &existing) == 0)
        return int_value(-1);
    return int_value(rename(old_copy, new_path));
}

val_t fseek_builtin() {
    script_args_t args = script_args_t::current();
    file_slot_t* slot = slot_of(args.pointer_at(0));
    if (!slot)
        return int_value(-1);
    // The offset is widened from the script's int to long; the origin is passed as given.
    return int_value(fseek(slot->stream, long(args.int_at(1)), args.int_at(2)));
}

// Each entry gives the name scripts call, the builtin, and the declaration scripts see.
const script_lib_entry_t stdio_table[] = {
    {"feof", feof_builtin, "int feof(FILE *stream);"},
    {"ftell", ftell_builtin, "long ftell(FILE *fp);"},
    {"freopen", freopen_builtin, "FILE *freopen(const char *name, const char *mode, FILE *fp);"},
    {"fopen", fopen_builtin, "FILE *fopen(const char *name, const char *mode);"},
    {"fprintf", fprintf_builtin, "int fprintf(FILE * fp,const char *fmt, ...);"},
    {"sprintf", sprintf_builtin, "int sprintf(char *buf, const char * fmt, ...);"},
    {"fgetc", fgetc_builtin, "int fgetc(FILE * fp);"},
    {"fputc", fputc_builtin, "int fputc(int c, FILE * fp);"},
    {"fputs", fputs_builtin, "int fputs(const char *s, FILE *fp);"},
    {"fgets", fgets_builtin, "char * fgets(char *s, int n, FILE *fp);"},
    {"fread", fread_builtin, "size_t fread(void *buf, size_t elsize, size_t nelems, FILE * fp);"},
    {"fwrite", fwrite_builtin, "size_t fwrite(const void *buf, size_t elsize, size_t nelems, FILE * fp);"},
    {"fclose", fclose_builtin, "int fclose(FILE * fp);"},
    {"fscanf", fscanf_builtin, "int fscanf(FILE *fp, const char *fmt, ...);"},
    {"sscanf", sscanf_builtin, "int sscanf(const char *str,const char *fmt, ...);"},
    {"rename", rename_builtin, "int rename(const char *oldname, const char *newname);"},
    {"fseek", fseek_builtin, "int fseek(FILE *fp, long off, int origin);"},
};

}  // namespace

// Refused while any file is open, since open handles were made with the old sizes; file_slots must
// be 2 or more because slot 0 is never used.
bool set_script_stdio_settings(const script_stdio_settings_t& given) {
    if (script_open_file_count() > 0 || given.file_slots < 2 || given.file_slots > max_script_file_slots ||
        given.file_struct_size == 0)
        return false;
    settings = given;
    return true;
}

const script_stdio_settings_t& script_stdio_settings() {
    return settings;
}

// Only the first call clears the table; later calls leave open files as they are.
void reset_script_file_table() {
    if (table_ready)
        return;
    for (file_slot_t& slot : slots)
        slot = file_slot_t{};
    table_ready = true;
}

// Each open stream is closed, failures logged, and its slot and FILE block freed.
void close_all_script_files() {
    for (file_slot_t& slot : slots) {
        if (!slot.stream)
            continue;
        if (fclose(slot.stream) != 0)
            report_write_error(&slot);
        free_slot(&slot);
    }
}

int is_script_file(const ptr_t& file) {
    return slot_of(file) != nullptr;
}

FILE* script_file_stream(const ptr_t& file) {
    file_slot_t* slot = slot_of(file);
    return slot ? slot->stream : nullptr;
}

// Counts every slot with a stream; slot 0 is never filled, so it adds nothing.
int script_open_file_count() {
    int count = 0;
    for (const file_slot_t& slot : slots)
        count += slot.stream != nullptr;
    return count;
}

// The count comes from the array's size, so an entry added to the table is counted with no other
// change.
const script_lib_entry_t* stdio_builtin_table(int* count) {
    *count = int(sizeof stdio_table / sizeof stdio_table[0]);
    return stdio_table;
}

// Hands the whole stdio table to the interpreter in one call.
void register_stdio_builtins() {
    int count;
    const script_lib_entry_t* table = stdio_builtin_table(&count);
    script_add_builtin_table(table, count);
}

}  // namespace interp
