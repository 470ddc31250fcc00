// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of a sanitizer build, so that the tests, their discovery and the
// programs they start all run with the same options, without anything set in the environment.
// An option set in the environment still wins.

extern "C" {

const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __tsan_default_options() {
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" VANTREL_TSAN_SUPPRESSIONS;
}

const char* __lsan_default_options() { return "suppressions=" VANTREL_LSAN_SUPPRESSIONS; }
}
