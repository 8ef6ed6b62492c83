/*
 * Looks at the first two characters, then searches for a NUL; "/" alone passes.
 */
#include "WholeLocalPath.h"

bool isWholeLocalPath(std::string_view path)
{
    if (path.empty() || path.front() != '/')
        return false;
    if (path.size() > 1 && path[1] == '/')
        return false;
    return path.find('\0') == std::string_view::npos;
}
