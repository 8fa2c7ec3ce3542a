# Sourced from the source root by test.sh and tools/check-startup: what the
# sanitizer build's programs run with.
# No X input method: the one libX11 opens for SDL's window leaks, and the
# leak check cannot tell that leak from ours (see tools/lsan.supp).
export XMODIFIERS=@im=kest_none
# intercept_tls_get_addr=0: the leak check otherwise now and then follows a
# stale thread-local block of the OpenGL driver and dies.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
