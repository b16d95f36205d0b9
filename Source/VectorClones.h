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

// Inside a clone, 256-bit vector types may only be passed by value to functions inlined into it
// (TESSIVAL_INLINE): an out-of-line function built for the baseline expects them in memory. GCC
// and clang note the calling convention of every such signature and call all the same; files
// whose vectors stay within inlined helpers silence that note with TESSIVAL_VECTORS_STAY_INLINE.
#define TESSIVAL_INLINE [[gnu::always_inline]] inline
#if defined(__GNUC__)
    #define TESSIVAL_VECTORS_STAY_INLINE _Pragma ("GCC diagnostic ignored \"-Wpsabi\"")
#else
    #define TESSIVAL_VECTORS_STAY_INLINE
#endif
