// Built into the program only when it is built with the address sanitizer. Its leak check walks
// the thread-local blocks of loaded libraries through the __tls_get_addr calls it sees; with this
// glibc it misreads a thread's vector of them and its tracer crashes at exit. The leak check goes
// on without that walk; options from ASAN_OPTIONS still apply.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
