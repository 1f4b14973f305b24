// Fontconfig keeps its font sets for the life of the process and links their parts by encoded offsets that
// LeakSanitizer cannot follow, so everything it allocates looks unreachable at exit. Nothing here leaks.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
