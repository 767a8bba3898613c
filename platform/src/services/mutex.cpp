// Kernel mutexes behind handles.
#include "core/handles.h"
#include "core/results.h"
#include "platform/svc.h"

using platform::Handles;
using platform::KernelObject;

Result svcCreateMutex(Handle* mutex, bool initiallyLocked) {
    if (mutex == nullptr) {
        return platform::RESULT_INVALID;
    }
    auto object = std::make_shared<KernelObject>();
    object->kind = KernelObject::Kind::Mutex;
    object->mutex = std::make_unique<platform::KernelMutex>();
    // Locked before the handle exists, so no other thread can take the mutex ahead of its creator.
    if (initiallyLocked) {
        object->mutex->lock();
    }
    *mutex = Handles::get().add(std::move(object));
    return 0;
}

Result svcWaitSynchronization(Handle handle, s64 timeoutNs) {
    auto object = Handles::get().find(handle);
    if (!object || object->kind != KernelObject::Kind::Mutex) {
        return platform::RESULT_INVALID;
    }
    // A negative timeout waits without limit. Zero or more goes to tryLockFor, and a failure there
    // comes back as RESULT_TIMEOUT.
    if (timeoutNs < 0) {
        object->mutex->lock();
        return 0;
    }
    return object->mutex->tryLockFor(timeoutNs) ? 0 : platform::RESULT_TIMEOUT;
}

Result svcReleaseMutex(Handle handle) {
    auto object = Handles::get().find(handle);
    if (!object || object->kind != KernelObject::Kind::Mutex) {
        return platform::RESULT_INVALID;
    }
    // A refused unlock gives the same code as a bad handle, so callers cannot tell the two apart.
    return object->mutex->unlock() ? 0 : platform::RESULT_INVALID;
}

// Reports success whatever the handle was.
Result svcCloseHandle(Handle handle) {
    Handles::get().close(handle);
    return 0;
}
