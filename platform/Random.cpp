#include "platform/Random.h"

#include <QRandomGenerator>

#include <array>

namespace pd {

int Random::next()
{
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFFu);
}

int Random::between(int low, int high)
{
    if (low == high)
        return low;
    const long long span = static_cast<long long>(high) - low + 1;
    return static_cast<int>(low + next() % span);
}

DrawRandom::DrawRandom()
{
    // The whole state of the engine from the operating system's entropy source.
    std::array<std::uint32_t, 16> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::seed_seq seeds(words.begin(), words.end());
    m_engine.seed(seeds);
}

qint64 DrawRandom::index(qint64 count)
{
    if (count <= 1)
        return 0;
    if (m_source)
        return m_source(count);
    // The standard distribution draws again rather than fold a remainder onto the first
    // indices, so no index is favoured.
    return std::uniform_int_distribution<qint64>(0, count - 1)(m_engine);
}

} // namespace pd
