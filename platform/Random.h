#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <random>

namespace pd {

// The program's one pseudo-random generator of the design, starting at state 1. The password
// scrambler re-seeds it from the clock and the fireworks overlay draws its movie from it.
class Random final
{
public:
    // One draw: a value from 0 to 32767.
    int next();
    // low + (value mod (high - low + 1)); equal bounds give low and draw nothing.
    int between(int low, int high);
    void seed(std::uint32_t state) { m_state = state; }
    std::uint32_t state() const { return m_state; }

private:
    std::uint32_t m_state = 1;
};

// The draw's own generator. The design's generator starts at the same state in every run (a
// quick Start and Stop after starting the program picks the same person every time) and its
// values reach only 32,768 people, the first ones a little more often than the others. This
// one is seeded from the system's entropy when the program starts and gives every member of
// a pool of any size the same chance.
class DrawRandom final
{
public:
    DrawRandom();
    // A fixed sequence, for tests.
    explicit DrawRandom(std::uint64_t seed) : m_engine(seed) {}

    // An index from 0 to count - 1, each equally likely.
    qint64 index(qint64 count);

    // While set, every index comes from this source instead (a press whose picks follow a
    // committed seed, one pick number an index); an empty source gives the generator back.
    using Source = std::function<qint64(qint64 count)>;
    void setSource(Source source) { m_source = std::move(source); }
    bool hasSource() const { return bool(m_source); }

private:
    std::mt19937_64 m_engine;
    Source m_source;
};

} // namespace pd
