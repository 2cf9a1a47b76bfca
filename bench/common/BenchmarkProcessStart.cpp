// What every benchmark program does before its main runs, linked into each
// of them (bench/CMakeLists.txt): a reader of its output or error stream
// that has gone (`bench_blitters --benchmark_list_tests | head -1`) loses
// what is written to it instead of ending the benchmark by SIGPIPE, and a
// write past the file-size limit fails instead of ending it by SIGXFSZ, as
// in the players and the tools.
#include "platform/ClosedPipeWrites.h"
#include "platform/OversizeFileWrites.h"

namespace {

// Static initialisation runs on the thread that runs main, before any other
// thread is started.
const bool gClosedPipeWritesFail = (ClosedPipeWrites::FailInsteadOfEnding(), true);
const bool gOversizeFileWritesFail = (OversizeFileWrites::FailInsteadOfEnding(), true);

}  // namespace
