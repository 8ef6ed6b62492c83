// The sanitizers' run-time defaults, linked into every program and test of a
// sanitizer build, so that a test run straight from the build folder (or
// under a debugger) behaves as scripts/test runs it. The environment's
// ASAN_OPTIONS and UBSAN_OPTIONS still override them.

// use_sigaltstack=0: the OpenCL compiler (PoCL's LLVM, through
// llvm::sys::RemoveFileOnSignal) puts its own alternate signal stack, taken
// from the heap, on the threads that build kernels; at their exit the
// sanitizer would unmap it as its own and stop the process with its "unable
// to unmap" check, after every test passed. The library is not ours: the
// sanitizer leaves alternate stacks alone instead.
// allocator_may_return_null=1: out-of-memory tests expect bad_alloc from a
// huge allocation, not an abort.
// handle_sigbus=0: a bus error from a mapped file that shrank is the
// program's own to handle (the mapped-file guard), and one outside its
// mappings must end the program by that signal, not by the sanitizer's abort.
// detect_leaks=0: Qt and the GPU libraries keep process-wide allocations to
// the end; scripts/test --asan with LV_LEAK_CHECKS=1 and the fuzz targets
// check leaks with their own suppressions.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0:abort_on_error=1:allocator_may_return_null=1:use_sigaltstack=0:handle_sigbus=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
