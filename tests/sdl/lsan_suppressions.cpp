// Memory that system libraries behind SDL keep until the process ends is not a leak of
// ours; the sanitizer build reads these suppressions from here.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libfontconfig.so\nleak:libasound.so\nleak:"
           "libpulse\n";
}
