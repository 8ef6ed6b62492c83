// Stands in for an application that opens files: appends each argument as a
// line to the file named by LV_RECORD_FILE.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* record = std::getenv("LV_RECORD_FILE");
    if (!record)
        return 2;
    std::FILE* file = std::fopen(record, "a");
    if (!file)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    std::fclose(file);
    return 0;
}
