#pragma once

// Hot loops are compiled twice, for the x86-64 baseline and for AVX2 with FMA, and the loader
// picks the version the processor can run. Thread-sanitiser builds keep one version: its
// runtime is not ready when the loader resolves the choice.
#if defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define TESSIVAL_NO_CLONES 1
    #endif
#endif
#if defined(__SANITIZE_THREAD__)
    #define TESSIVAL_NO_CLONES 1
#endif

#if defined(__x86_64__) && defined(__GNUC__) && ! defined(TESSIVAL_NO_CLONES)
    #define TESSIVAL_VECTOR_CLONES __attribute__ ((target_clones ("arch=x86-64-v3", "default")))
#else
    #define TESSIVAL_VECTOR_CLONES
#endif

// Files that include this keep their 256-bit vector types to themselves and pass them by value
// only to functions inlined into the same clone, so GCC's note that such types are passed
// differently with and without AVX does not apply.
#if defined(__GNUC__) && ! defined(__clang__)
    #pragma GCC diagnostic ignored "-Wpsabi"
#endif
