// ScriptPrelude: the prelude's texts and macro tables.
#include "script/ScriptPrelude.h"

namespace {

// Appends NAME<first>..NAME<first+count-1> with consecutive values.
void AppendNumbered(std::vector<stPreludeMacro>* out, const char* prefix, int first, int count, long value) {
  // Each name joins the prefix to a decimal index, and each value rises by one with the index. For
  // example, prefix "KEY_F" with first 1, count 15 and value 282 gives KEY_F1 = 282 up to KEY_F15
  // = 296.
  for (int i = 0; i < count; ++i) out->push_back({prefix + std::to_string(first + i), value + i});
}

// Builds the key table in definition order by interleaving literal lists with numbered runs, so
// each block must be appended where its codes fall. The result is built once, through the static
// in PreludeKeyMacros.
std::vector<stPreludeMacro> MakeKeyMacros() {
  std::vector<stPreludeMacro> keys = {
      {"KEY_BACKSPACE", 8},   {"KEY_TAB", 9},         {"KEY_CLEAR", 12},       {"KEY_RETURN", 13},
      {"KEY_PAUSE", 19},      {"KEY_ESCAPE", 27},     {"KEY_SPACE", 32},       {"KEY_EXCLAIM", 33},
      {"KEY_QUOTEDBL", 34},   {"KEY_HASH", 35},       {"KEY_DOLLAR", 36},      {"KEY_AMPERSAND", 38},
      {"KEY_QUOTE", 39},      {"KEY_LEFTPAREN", 40},  {"KEY_RIGHTPAREN", 41},  {"KEY_ASTERISK", 42},
      {"KEY_PLUS", 43},       {"KEY_COMMA", 44},      {"KEY_MINUS", 45},       {"KEY_PERIOD", 46},
      {"KEY_SLASH", 47}};
  // KEY_0..KEY_9 get 48..57, right after KEY_SLASH at 47.
  AppendNumbered(&keys, "KEY_", 0, 10, 48);
  // The values continue at 58 after the digits and then jump from KEY_AT at 64 to 91. The
  // upper-case range in between gets no macro because only lower-case letter keys are defined
  // below.
  const stPreludeMacro punctuation[] = {
      {"KEY_COLON", 58},       {"KEY_SEMICOLON", 59},  {"KEY_LESS", 60},       {"KEY_EQUALS", 61},
      {"KEY_GREATER", 62},     {"KEY_QUESTION", 63},   {"KEY_AT", 64},         {"KEY_LEFTBRACKET", 91},
      {"KEY_BACKSLASH", 92},   {"KEY_RIGHTBRACKET", 93}, {"KEY_CARET", 94},    {"KEY_UNDERSCORE", 95},
      {"KEY_BACKQUOTE", 96}};
  // The element count comes from sizeof, so adding or removing a line in the list above needs no
  // other change.
  keys.insert(keys.end(), punctuation, punctuation + sizeof punctuation / sizeof punctuation[0]);
  // Each letter's value is its own character code, so KEY_a has the value of 'a'.
  for (char letter = 'a'; letter <= 'z'; ++letter)
    keys.push_back({std::string("KEY_") + letter, long(letter)});
  // KEY_PAD_0..KEY_PAD_9 get 256..265, and the pad list below carries on at 266.
  AppendNumbered(&keys, "KEY_PAD_", 0, 10, 256);
  const stPreludeMacro pad[] = {
      {"KEY_PAD_PERIOD", 266}, {"KEY_PAD_DIVIDE", 267}, {"KEY_PAD_MULTIPLY", 268}, {"KEY_PAD_MINUS", 269},
      {"KEY_PAD_PLUS", 270},   {"KEY_PAD_ENTER", 271},  {"KEY_PAD_EQUALS", 272},   {"KEY_UP", 273},
      {"KEY_DOWN", 274},       {"KEY_RIGHT", 275},      {"KEY_LEFT", 276},         {"KEY_INSERT", 277},
      {"KEY_HOME", 278},       {"KEY_END", 279},        {"KEY_PAGEUP", 280},       {"KEY_PAGEDOWN", 281}};
  keys.insert(keys.end(), pad, pad + sizeof pad / sizeof pad[0]);
  // KEY_F1..KEY_F15 get 282..296, after KEY_PAGEDOWN at 281. The next list starts at 300.
  AppendNumbered(&keys, "KEY_F", 1, 15, 282);
  const stPreludeMacro modifiers[] = {
      {"KEY_NUMLOCK", 300},  {"KEY_CAPSLOCK", 301},  {"KEY_SCROLLOCK", 302}, {"KEY_RSHIFT", 303},
      {"KEY_LSHIFT", 304},   {"KEY_RCTRL", 305},     {"KEY_LCTRL", 306},     {"KEY_RALT", 307},
      {"KEY_LALT", 308},     {"KEY_RMETA", 309},     {"KEY_LMETA", 310},     {"KEY_LWINDOWS", 311},
      {"KEY_RWINDOWS", 312}, {"KEY_ALT_GR", 313},    {"KEY_HELP", 315},      {"KEY_PRINT", 316},
      {"KEY_SYSREQ", 317},   {"KEY_BREAK", 318},     {"KEY_MENU", 319},      {"KEY_MAC_POWER", 320},
      {"KEY_EURO", 321},     {"KEY_POCKET_UP", 400}, {"KEY_POCKET_DOWN", 401}, {"KEY_POCKET_LEFT", 402},
      {"KEY_POCKET_RIGHT", 403}, {"KEY_POCKET_A", 404}, {"KEY_POCKET_B", 405}, {"KEY_POCKET_C", 406},
      {"KEY_POCKET_START", 407}};
  keys.insert(keys.end(), modifiers, modifiers + sizeof modifiers / sizeof modifiers[0]);
  // KEY_POCKET_AUX1..KEY_POCKET_AUX8 get 408..415, directly after KEY_POCKET_START at 407.
  AppendNumbered(&keys, "KEY_POCKET_AUX", 1, 8, 408);
  // A button's code comes from its position in this array, so inserting a name in the middle
  // shifts the code of every button after it.
  const char* const gp2x[] = {"UP",      "DOWN", "LEFT", "RIGHT", "UPLEFT", "UPRIGHT", "DOWNLEFT",
                              "DOWNRIGHT", "CLICK", "A", "B",   "X",      "Y",       "L",
                              "R",       "START", "SELECT", "VOLUP", "VOLDOWN"};
  // The first name, UP, gets 420 and the nineteenth, VOLDOWN, gets 438.
  long code = 420;
  for (const char* button : gp2x) keys.push_back({std::string("KEY_GP2X_BUTTON_") + button, code++});
  return keys;
}

}  // namespace

// A function-local static, built on first call and shared by every later call. Values repeat
// across groups (BOTH_AXIS, DISABLE, MOVE_EVENT_ACTOR_ONLY and NULL-like entries are all 0), which
// is harmless because each macro is a separate name. MAX_SCRIPTTEXT, ACTOR_NAME and CLONE_NAME
// size arrays in ActorStructHead's text, so they must be defined before that text is fed.
const std::vector<stPreludeMacro>& PreludeConstantMacros() {
  static const std::vector<stPreludeMacro> constants = {
      {"BOTH_AXIS", 0}, {"X_AXIS", 1}, {"Y_AXIS", 2}, {"NONE_AXIS", 3},
      {"FORWARD", 4}, {"BACKWARD", 5}, {"STOPPED", 6}, {"CUSTOM", 7}, {"NO_CHANGE", 8},
      {"DISABLE", 0}, {"ENABLE", 1}, {"DONT_DRAW_ONLY", 2},
      {"MOVE_EVENT_ACTOR_ONLY", 0}, {"MOVE_COLLIDE_ACTOR_ONLY", 1}, {"MOVE_BOTH_ACTORS", 2},
      {"USE_CALCULATED_MASS", 3}, {"USE_SPECIFIED_MASS", 4},
      {"HIGH_PRIORITY_MUSIC", 0}, {"MEDIUM_PRIORITY_MUSIC", 1}, {"LOW_PRIORITY_MUSIC", 2},
      {"EVENTMOUSEBUTTONDOWN", 1}, {"EVENTMOUSEBUTTONUP", 2}, {"EVENTMOUSEENTER", 64},
      {"EVENTMOUSELEAVE", 128}, {"EVENTMOVEFINISH", 0x40000},
      {"EVENTANIMATION", 8}, {"EVENTANIMATIONFINISH", 16}, {"EVENTPATHFINISH", 32},
      {"EVENTKEYDOWN", 256}, {"EVENTKEYUP", 512}, {"EVENTTIMER", 1024},
      {"EVENTCOLLISION", 4096}, {"EVENTCOLLISIONFINISH", 0x20000}, {"EVENTCREATE", 8192},
      {"EVENTDESTROYACTOR", 16384}, {"EVENTOUTOFVISION", 32768}, {"EVENTACTIVATIONEVENT", 65536},
      {"EVENTALL", -1},
      {"MAX_SCRIPTTEXT", 256}, {"ACTOR_NAME", 33}, {"CLONE_NAME", 42}};
  return constants;
}

// MakeKeyMacros runs once, on the first call, and later calls return the same vector.
const std::vector<stPreludeMacro>& PreludeKeyMacros() {
  static const std::vector<stPreludeMacro> keys = MakeKeyMacros();
  return keys;
}

// Built once on first use, like the other macro tables.
const std::vector<stPreludeMacro>& PreludeLibraryMacros() {
  static const std::vector<stPreludeMacro> macros = {
      {"EOF", -1}, {"NULL", 0}, {"SEEK_END", 2}, {"SEEK_CUR", 1}, {"SEEK_SET", 0}};
  return macros;
}

// Tabs as the authoring tool wrote them; the interpreter drops them outside
// quotes, so only member order and types matter.
const char* ActorStructHead() {
  // The text deliberately lacks the closing brace and typedef name so the game's own members can
  // be appended after the built-in ones. The member order and types fix the struct's layout, and
  // the array bounds are the prelude constants MAX_SCRIPTTEXT, ACTOR_NAME and CLONE_NAME, which
  // must already be defined when this text is parsed.
  return "typedef struct stActorVars\t\t\t\t\t\t{"
         "\t\t\t\t\t\t\tdouble x;"
         "\t\t\t\t\t\t\tdouble y;"
         "\t\t\t\t\t\t\tdouble xprevious;"
         "\t\t\t\t\t\t\tdouble yprevious;"
         "\t\t\t\t\t\t\tdouble xscreen;"
         "\t\t\t\t\t\t\tdouble yscreen;"
         "\t\t\t\t\t\t\tdouble r;"
         "\t\t\t\t\t\t\tdouble g;"
         "\t\t\t\t\t\t\tdouble b;"
         "\t\t\t\t\t\t\tdouble transp;"
         "\t\t\t\t\t\t\tdouble pathxpos;"
         "\t\t\t\t\t\t\tdouble pathypos;"
         "\t\t\t\t\t\t\tdouble animpos;"
         "\t\t\t\t\t\t\tint animindex;"
         "\t\t\t\t\t\t\tint nframes;"
         "\t\t\t\t\t\t\tdouble angle;"
         "\t\t\t\t\t\t\tdouble xvelocity;"
         "\t\t\t\t\t\t\tdouble yvelocity;"
         "\t\t\t\t\t\t\tdouble directional_velocity;"
         "\t\t\t\t\t\t\tint width;"
         "\t\t\t\t\t\t\tint height;"
         "\t\t\t\t\t\t\tdouble textNumber;"
         "\t\t\t\t\t\t\tchar text[MAX_SCRIPTTEXT];"
         "\t\t\t\t\t\t\tconst char name[ACTOR_NAME];"
         "\t\t\t\t\t\t\tconst char clonename[CLONE_NAME];"
         "\t\t\t\t\t\t\tconst long cloneindex;";
}

// Closes the struct and names it Actor. It has to come after every appended game member.
const char* ActorStructTail() { return "} Actor;"; }

// Unlike the Actor text, this one is complete, with its braces and typedef name, and depends on no
// macro.
const char* TimeStructText() {
  return "typedef struct st_Time\t\t{"
         "\t\t\tint sec;"
         "\t\t\tint min;"
         "\t\t\tint hour;"
         "\t\t\tint mday;"
         "\t\t\tint mon;"
         "\t\t\tint year;"
         "\t\t\tint wday;"
         "\t\t\tint yday;"
         "\t\t\tunsigned long sec_utc;"
         "\t\t} stTime;";
}

// The vector holds string literals, so every pointer stays valid for the life of the program.
const std::vector<const char*>& MathPrototypes() {
  static const std::vector<const char*> prototypes = {
      "double acos(double a);", "double asin(double a);", "double atan(double a);",
      "double atan2(double a, double b);", "double cos(double a);", "double sin(double a);",
      "double tan(double a);", "double cosh(double a);", "double sinh(double a);",
      "double tanh(double a);", "double exp(double a);", "double frexp(double a, int * b);",
      "double ldexp(double a, int b);", "double log(double a);", "double log10(double a);",
      "double modf(double a, double *b);", "double pow(double a, double b);", "double sqrt(double a);",
      "double ceil(double a);", "double floor(double a);", "double fmod(double a, double b);"};
  return prototypes;
}

// The size_t typedef comes first because several later prototypes, in this list and in the stdio
// and string lists, use it.
const std::vector<const char*>& StdlibPrototypes() {
  static const std::vector<const char*> prototypes = {
      "typedef unsigned int size_t;",
      "void *malloc(size_t size);",
      "void *calloc(size_t num, size_t size);",
      "void *realloc(void *memblock, size_t size);",
      "void free(void *memblock);",
      "void *memcpy( void *dest, const void *src, size_t count );",
      "void *memmove( void *dest, const void *src, size_t count );",
      "int memcmp( const void *buf1, const void *buf2, size_t count );",
      "void *memset( void *dest, int c, size_t count );",
      "int atoi(const char *string);",
      "double atof(const char *string);",
      "long atol(const char *string); "};
  return prototypes;
}

// These texts use FILE and size_t without declaring either, so they must be fed after the size_t
// typedef and the FILE type.
const std::vector<const char*>& StdioPrototypes() {
  static const std::vector<const char*> prototypes = {
      "long ftell(FILE *fp);",
      "int feof(FILE *stream);",
      "int sprintf(char *buf, const char * fmt, ...);",
      "int fprintf(FILE * fp,const char *fmt, ...);",
      "int fgetc(FILE * fp);",
      "int fputc(int c, FILE * fp);",
      "int fputs(const char *s, FILE *fp);",
      "char * fgets(char *s, int n, FILE *fp);",
      "size_t fread(void *buf, size_t elsize, size_t nelems, FILE * fp);",
      "size_t fwrite(const void *buf, size_t elsize, size_t nelems, FILE * fp);",
      "FILE *freopen(const char *name, const char *mode, FILE *fp);",
      "FILE *fopen(const char *name, const char *mode);",
      "int fclose(FILE * fp);",
      "int fscanf(FILE *fp, const char *fmt, ...);",
      "int sscanf(const char *str,const char *fmt, ...);",
      "int fseek(FILE *fp, long off, int origin);",
      "int rename(const char *oldname, const char *newname);"};
  return prototypes;
}

// Uses size_t, so it too depends on the typedef at the start of the stdlib list.
const std::vector<const char*>& StringPrototypes() {
  static const std::vector<const char*> prototypes = {
      "char *strcpy(char * dst, const char * src);",
      "char *strncpy(char * dst, const char * src, size_t n);",
      "char *strcat(char * s1, const char * s2);",
      "char *strncat(char * s1, const char *s2, size_t n);",
      "int strcmp(const char * s1, const char * s2);",
      "int strncmp(const char * s1, const char *s2, size_t n);",
      "char *strchr(const char *s, int c);",
      "size_t  strlen(const char *s);"};
  return prototypes;
}
