// Idle OpenMP workers, left to libgomp's default, spin for some milliseconds
// after every parallel loop before they sleep. The renders run loop after
// loop with serial steps between them, so the spinning costs processor time
// at every gap, and on a loaded machine it takes the working threads' share
// of the processors. libgomp reads its settings once, in its constructor,
// before main. A policy the user set wins; so does a spin count, which
// libgomp takes whatever the policy.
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
#include <sys/auxv.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kPolicyVariable = "OMP_WAIT_POLICY";
constexpr const char* kPolicyEntry = "OMP_WAIT_POLICY=passive";
// Marks the policy as added by the start again, so that it goes once libgomp
// has taken it. It holds the process id, which the start again keeps, so
// that a marker inherited from another program is not taken for ours.
constexpr const char kAddedVariable[] = "LV_OPENMP_POLICY_ADDED";
// Set by shells for themselves.
constexpr const char* kBookkeeping[] = { "_", "SHLVL", "OLDPWD" };

// The environment's entries this program put in, found by address once
// libgomp has read them, and the entry the policy stands in for.
const char* ownPolicy = nullptr;
const char* ownMarker = nullptr;
char* lentEntry = nullptr;

// By hand, and built without the sanitizers: this runs before the C library
// and any sanitizer have started.
bool isEntryOf(const char* entry, const char* name)
{
    while (*name && *entry == *name) {
        ++entry;
        ++name;
    }
    return !*name && *entry == '=';
}

bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

char** entryOf(char** environment, const char* name)
{
    for (char** entry = environment; entry && *entry; ++entry)
        if (isEntryOf(*entry, name))
            return entry;
    return nullptr;
}

const char* valueOf(const char* entry)
{
    while (*entry != '=')
        ++entry;
    return entry + 1;
}

// Writes the name, '=' and the decimal number into text.
void writeEntry(char* text, const char* name, unsigned long number)
{
    while (*name)
        *text++ = *name++;
    *text++ = '=';
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number);
    while (count)
        *text++ = digits[--count];
    *text = '\0';
}

bool isOwnProcessId(const char* text)
{
    unsigned long number = 0;
    const char* digit = text;
    for (; *digit >= '0' && *digit <= '9'; ++digit)
        number = number * 10 + static_cast<unsigned long>(*digit - '0');
    return digit != text && !*digit && number == static_cast<unsigned long>(getpid());
}

// Runs from the preinit array; reads the environment it is given and
// allocates nothing.
void setPolicyBeforeLibgomp(int, char** argv, char** environment)
{
    if (char** policy = entryOf(environment, kPolicyVariable)) {
        char** marker = entryOf(environment, kAddedVariable);
        if (marker && sameText(*policy, kPolicyEntry) && isOwnProcessId(valueOf(*marker))) {
            ownPolicy = *policy;
            ownMarker = *marker;
        }
        return;
    }
    for (const char* name : kBookkeeping)
        if (char** slot = entryOf(environment, name)) {
            lentEntry = *slot;
            ownPolicy = kPolicyEntry;
            *slot = const_cast<char*>(kPolicyEntry);
            return;
        }
    // Started through the dynamic loader by name, /proc/self/exe is the
    // loader, which would take the program's arguments for its own.
    if (getauxval(AT_BASE) == 0)
        return;
    size_t count = 0;
    while (environment && environment[count])
        ++count;
    char* marker = static_cast<char*>(alloca(sizeof(kAddedVariable) + 24));
    writeEntry(marker, kAddedVariable, static_cast<unsigned long>(getpid()));
    // Ours first, ahead of any marker the environment already holds.
    char** withPolicy = static_cast<char**>(alloca((count + 3) * sizeof(char*)));
    withPolicy[0] = const_cast<char*>(kPolicyEntry);
    withPolicy[1] = marker;
    for (size_t i = 0; i < count; ++i)
        withPolicy[i + 2] = environment[i];
    withPolicy[count + 2] = nullptr;
    execve("/proc/self/exe", argv, withPolicy);
    // Without /proc the program runs on with libgomp's default.
}

// The program's own constructors run after those of its libraries, so
// libgomp has taken the policy by now.
__attribute__((constructor(101))) void restoreUserEnvironment()
{
    if (!ownPolicy)
        return;
    char** kept = environ;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (*entry == ownPolicy && lentEntry)
            *kept++ = lentEntry;
        else if (*entry != ownPolicy && *entry != ownMarker)
            *kept++ = *entry;
    }
    if (kept)
        *kept = nullptr;
}

__attribute__((section(".preinit_array"), used)) void (*const setPolicyAtStart)(int, char**, char**) = setPolicyBeforeLibgomp;

} // namespace
