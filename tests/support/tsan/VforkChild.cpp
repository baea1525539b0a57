// Linked into the test programs built with ThreadSanitizer only.
//
// QProcess starts a program with clone(CLONE_VM | CLONE_VFORK): a child that shares the test's
// memory and its thread's storage until it execs. The sanitizer's clone interceptor treats it as
// a fork and marks the shared runtime "after a multi-threaded fork" (and its main thread as
// ignored), so the test dies at the next thread it starts, or runs on unchecked. Such a child
// runs only Qt's own code up to exec, with the parent stopped meanwhile: it is handed to the C
// library directly; every other clone still goes through the sanitizer.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int __clone(int (*fn)(void*), void* stack, int flags, void* arg, ...);

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    const int vforkChild = CLONE_VM | CLONE_VFORK;
    if ((flags & vforkChild) == vforkChild && !(flags & CLONE_THREAD))
        return __clone(fn, stack, flags, arg, parentTid, tls, childTid);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone sanitizerClone = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return sanitizerClone(fn, stack, flags, arg, parentTid, tls, childTid);
}
