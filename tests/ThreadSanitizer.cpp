// libavcodec and libavutil hand pictures and packets between their worker threads through atomics in code that the
// thread sanitizer does not see, so every buffer that crosses such a hand-over looks raced. Reports with a frame in
// those libraries are left out; races among our own threads are still reported.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libavcodec.so\n"
           "race:libavutil.so\n";
}
