// Built into every binary of a sanitized build (the tests and the program they
// start): the sanitizers' options, with the suppression lists kept beside this file.
// Allocations are unwound in full: the toolkit's libraries have no frame
// pointers, and the leak suppressions name their functions deep in the stack.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:exitcode=86:fast_unwind_on_malloc=0"; }
const char* __lsan_default_options() {
    return "print_suppressions=0:suppressions=" VANTELO_SANITIZER_DIR "/lsan.supp";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1:suppressions=" VANTELO_SANITIZER_DIR "/ubsan.supp";
}
}
