// Idle OpenMP workers, left to libgomp's default, spin for some milliseconds
// after every parallel loop before they sleep. The renders run loop after
// loop with serial steps between them, so the spinning costs processor time
// at every gap, and on a loaded machine it takes the working threads' share
// of the processors. libgomp reads its settings once, in its constructor,
// before main. A policy or a spin count the user set wins.
//
// The program's preinit array runs before any library's constructor, but
// also before the C library has taken up the environment: what setenv does
// there is dropped when the C library starts, and then works on the array
// of entries the kernel laid out, which has no room for one more. So the
// policy takes the place of an entry of the shell's own bookkeeping (no
// library reads those as it starts), and that entry is put back once
// libgomp has read the policy; the user's programs see the environment as
// it was. Without such an entry the program starts itself again, with the
// policy added.
#include <alloca.h>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr const char* kPolicyVariable = "OMP_WAIT_POLICY";
constexpr const char* kSpinCountVariable = "GOMP_SPINCOUNT";
constexpr const char* kPolicyEntry = "OMP_WAIT_POLICY=passive";
// Marks the policy as added by the start again, so that it goes once libgomp
// has taken it.
constexpr const char* kAddedVariable = "LV_OPENMP_POLICY_ADDED";
constexpr const char* kAddedEntry = "LV_OPENMP_POLICY_ADDED=1";
// Set by shells for themselves.
constexpr const char* kBookkeeping[] = { "_", "SHLVL", "OLDPWD" };

// The entry the policy stands in for until libgomp has read it.
char* lentEntry = nullptr;

// Compares by hand: before the C library's start (and a sanitizer's) the
// string functions are best left alone.
bool isEntryOf(const char* entry, const char* name)
{
    while (*name && *entry == *name) {
        ++entry;
        ++name;
    }
    return !*name && *entry == '=';
}

char** entryOf(char** environment, const char* name)
{
    for (char** entry = environment; entry && *entry; ++entry)
        if (isEntryOf(*entry, name))
            return entry;
    return nullptr;
}

// Runs from the preinit array; reads the environment it is given and
// allocates nothing.
void setPolicyBeforeLibgomp(int, char** argv, char** environment)
{
    if (entryOf(environment, kPolicyVariable) || entryOf(environment, kSpinCountVariable))
        return;
    for (const char* name : kBookkeeping)
        if (char** slot = entryOf(environment, name)) {
            lentEntry = *slot;
            *slot = const_cast<char*>(kPolicyEntry);
            return;
        }
    size_t count = 0;
    while (environment && environment[count])
        ++count;
    char** withPolicy = static_cast<char**>(alloca((count + 3) * sizeof(char*)));
    for (size_t i = 0; i < count; ++i)
        withPolicy[i] = environment[i];
    withPolicy[count] = const_cast<char*>(kPolicyEntry);
    withPolicy[count + 1] = const_cast<char*>(kAddedEntry);
    withPolicy[count + 2] = nullptr;
    execve("/proc/self/exe", argv, withPolicy);
    // Without /proc the program runs on with libgomp's default.
}

// The program's own constructors run after those of its libraries, so
// libgomp has taken the policy by now.
__attribute__((constructor(101))) void restoreUserEnvironment()
{
    if (lentEntry) {
        unsetenv(kPolicyVariable);
        putenv(lentEntry);
        return;
    }
    if (std::getenv(kAddedVariable)) {
        unsetenv(kPolicyVariable);
        unsetenv(kAddedVariable);
    }
}

__attribute__((section(".preinit_array"), used)) void (*const setPolicyAtStart)(int, char**, char**) = setPolicyBeforeLibgomp;

} // namespace
