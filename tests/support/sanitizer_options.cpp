// Built into every gtest program of an AddressSanitizer build (vexel_add_test). The tests run
// with the GL driver preloaded (see the top-level CMakeLists.txt), which puts it ahead of the
// sanitizer runtime in the library list: intended, so the runtime does not stop on it. The
// variable that preloads it is inherited by helpers a test starts (python3, openssl), which is
// why it names the driver only and not the sanitizer runtime.
extern "C" const char* __asan_default_options() { return "verify_asan_link_order=0"; }

// The leak suppressions the script tests get through LSAN_OPTIONS (tests/lsan.supp: allocations
// kept by uninstrumented libraries, such as the D-Bus connection SDL's X11 driver opens).
extern "C" const char* __lsan_default_options() { return "suppressions=" VELMORA_SOURCE_DIR "/tests/lsan.supp"; }
