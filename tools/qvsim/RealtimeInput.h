// The line source of `qvsim --realtime` reading standard input: while it
// waits for the next line it lets handset time pass with the wall clock, so
// alarms ring while a person sits at the prompt. It polls the descriptor
// every 50 ms and hands the wall time that has gone by to letTimePass
// (Session::LetTimePass). Only main uses it; scripts and tests read through
// StreamLineSource, where no time passes between commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "LineSource.h"

namespace qvsim {

class RealtimeInput : public LineSource {
public:
    RealtimeInput(int fd, std::function<void(uint64_t)> letTimePass);
    Result NextLine(std::string* line) override;

private:
    int m_fd;
    std::function<void(uint64_t)> m_letTimePass;
    LineAssembler m_assembler;
    char m_buffer[4096];
    size_t m_bufferUsed = 0;
    size_t m_bufferAt = 0;
    bool m_ended = false;
};

}  // namespace qvsim
