// The fuzz targets' view of one input: a reader that takes small numbers,
// choices and strings off the front of the bytes and gives zeros once they run
// out, so every input, however short, means one definite case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvfuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_used >= m_size; }

    uint8_t Byte() { return m_used < m_size ? m_data[m_used++] : 0; }

    uint32_t Dword() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }

    uint64_t Qword() { return Dword() | static_cast<uint64_t>(Dword()) << 32; }

    // A number from 0 to limit - 1 (limit > 0).
    size_t Below(size_t limit) { return Byte() % limit; }

    // Up to maxBytes bytes, as many as the next byte says.
    std::string Bytes(size_t maxBytes) {
        size_t count = Below(maxBytes + 1);
        std::string bytes;
        while (count-- > 0 && !Empty()) bytes.push_back(static_cast<char>(Byte()));
        return bytes;
    }

    // Up to maxChars UTF-16 units, two bytes each, little-endian.
    std::u16string Wide(size_t maxChars) {
        size_t count = Below(maxChars + 1);
        std::u16string text;
        while (count-- > 0 && !Empty()) {
            const char16_t low = Byte();
            text.push_back(static_cast<char16_t>(low | Byte() << 8));
        }
        return text;
    }

    // Everything not read yet.
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(m_data) + (m_used < m_size ? m_used : m_size),
                         m_used < m_size ? m_size - m_used : 0);
        m_used = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_used = 0;
};

}  // namespace qvfuzz
