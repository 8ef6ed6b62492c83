#pragma once

#include <functional>

// Keeps a memory-access fault inside a decoding or encoding library from
// ending the process: while a guard lives, a fault of its signal (SIGSEGV,
// SIGBUS) raised by the work a thread hands to run() ends that work, and run()
// reports it; the guarded read or write then fails like any damaged file.
//
// The signal's action belongs to the whole process: the first live guard of
// a signal installs the handler and the last one to end puts back the action
// that was in force before (the crash reporter's, or the default), so guards
// on several threads and nested guards never leave a stale handler behind.
// Faults outside run(), on unguarded threads or sent by another process go
// to that earlier action as if no guard existed.
//
// The work is ended by a jump out of the signal handler, which skips the
// frames between: run() only library calls that hold no C++ objects of ours
// (a lambda that calls into libjpeg, libtiff or Exiv2, or touches a buffer).
// What a C++ library held in the skipped frames is left unfreed.
class ScopedSignalHandler
{
public:
    explicit ScopedSignalHandler(int signalNumber);
    ~ScopedSignalHandler();
    ScopedSignalHandler(const ScopedSignalHandler&) = delete;
    ScopedSignalHandler& operator=(const ScopedSignalHandler&) = delete;

    // Runs work on the calling thread: false when the guarded signal's fault
    // ended it. An exception thrown by work passes through.
    bool run(const std::function<void()>& work);

private:
    int signalNumber_;
};
