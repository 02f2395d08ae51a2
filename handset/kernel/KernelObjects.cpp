/*
 * Decides when a wait on a mutex or queue end succeeds; taking a mutex records its owner, while
 * queue ends share a buffer whose reader and writer counts follow their lifetimes.
 */
#include "kernel/KernelObjects.h"

#include "kernel/SimThread.h"

namespace handset {

bool MutexObject::IsSignalledFor(const SimThread* waiter) const {
    // Owner id 0 means free; the owning thread passes again, and each satisfied wait deepens
    // recursion by one.
    return ownerThreadId == 0 || (waiter != nullptr && ownerThreadId == waiter->id);
}

void MutexObject::OnWaitSatisfied(SimThread* waiter) {
    ownerThreadId = waiter != nullptr ? waiter->id : 0;
    ++recursion;
}

MsgQueueObject::MsgQueueObject(std::shared_ptr<MsgQueueBuffer> buf, bool read)
    : KernelObject(Kind::MsgQueue), buffer(std::move(buf)), readAccess(read) {
    if (readAccess)
        ++buffer->readers;
    else
        ++buffer->writers;
}

MsgQueueObject::~MsgQueueObject() {
    if (readAccess)
        --buffer->readers;
    else
        --buffer->writers;
}

bool MsgQueueObject::IsSignalledFor(const SimThread*) const {
    // The read end is signalled while records wait; the write end while there is room.
    if (readAccess) return !buffer->records.empty();
    return buffer->maxMessages == 0 || buffer->records.size() < buffer->maxMessages;
}

}  // namespace handset
