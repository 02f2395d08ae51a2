/*
 * Gives the process table its scheduler and shuts the table down on destruction.
 */
#include "kernel/Kernel.h"

namespace handset {

Kernel::Kernel(Hooks hooks) : m_processes(m_scheduler, std::move(hooks)) {}

Kernel::~Kernel() { m_processes.Shutdown(); }

}  // namespace handset
