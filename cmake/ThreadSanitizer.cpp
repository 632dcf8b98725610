// libavcodec and libavutil hand pictures and packets between their worker threads through atomics in code that the
// thread sanitizer does not see, so every buffer that crosses such a hand-over looks raced. Reports with a frame in
// those libraries are left out; races among our own threads are still reported.
//
// The copies and fills that those libraries make through the C library are not recorded at all: otherwise each byte
// of a decoded picture that our code reads later is a race to be matched against these suppressions, one at a time,
// and a single high-definition picture keeps the sanitizer busy for minutes. Their own locks are still seen.
//
// GLib, under the compound-file library and some of libavcodec's dependencies, makes the storage of each of its locks
// on first use and publishes it with an atomic exchange that the sanitizer does not see either: two threads that meet
// one of its locks for the first time, one opening libavcodec while the other opens the compound-file library, look
// raced on the lock itself.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:libavcodec.so\n"
           "race:libavutil.so\n"
           "called_from_lib:libavcodec.so\n"
           "called_from_lib:libavutil.so\n"
           "race:libglib-2.0.so\n";
}
