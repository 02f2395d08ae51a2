// A small random source with a fixed, portable sequence for a seed
// (SplitMix64), so the same seed writes the same script on every machine and
// with every standard library; the standard distributions do not promise that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvsimcheck {

class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x5851F42D4C957F2Dull) {}

    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int64_t Between(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // True with the given chance in percent.
    bool Percent(int chance) { return Between(1, 100) <= chance; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Between(0, static_cast<int64_t>(items.size()) - 1))];
    }
    // An index chosen by weight.
    size_t Weighted(const std::vector<int>& weights) {
        int total = 0;
        for (int w : weights) total += w;
        int64_t roll = Between(1, total);
        for (size_t i = 0; i < weights.size(); ++i) {
            roll -= weights[i];
            if (roll <= 0) return i;
        }
        return weights.size() - 1;
    }

private:
    uint64_t m_state;
};

}  // namespace qvsimcheck
