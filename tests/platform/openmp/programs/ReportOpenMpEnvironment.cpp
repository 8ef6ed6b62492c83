// Prints the environment its main sees, one entry a line, after a parallel
// loop (so that the OpenMP runtime is in use).
#include <omp.h>

#include <cstdio>

extern char** environ;

int main()
{
    int threads = 0;
#pragma omp parallel reduction(+ : threads)
    threads += 1;
    for (char** entry = environ; entry && *entry; ++entry)
        std::printf("%s\n", *entry);
    return threads > 0 ? 0 : 1;
}
