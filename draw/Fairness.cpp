#include "draw/Fairness.h"

#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace pd {

namespace {

constexpr QByteArrayView kPickLabel = "prizedraw-pick-v1";
constexpr qsizetype kDigestSize = 32;
constexpr quint64 kLastCounter = 0xffffffffu;

// Unicode's White_Space characters, trimmed from the ends of a name. Listed rather than left to
// QString::trimmed so that a newer Unicode table in Qt cannot move a fingerprint away from the
// one tools/verify-draw.py computes from the same list.
constexpr std::u16string_view kBlanks =
    u"\t\n\v\f\r \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
    u"\u2009\u200a\u2028\u2029\u202f\u205f\u3000";

struct MacDeleter
{
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

template <typename Number> QByteArray bigEndian(Number value)
{
    QByteArray out(sizeof(Number), Qt::Uninitialized);
    qToBigEndian(value, out.data());
    return out;
}

// The words of one pick, block after block, and its indexes into a pool of one size.
class PickStream final
{
public:
    PickStream(const QByteArray& seed, const QString& roomNumber, quint64 pickNumber) : m_seed(seed)
    {
        const QByteArray room = roomNumber.toUtf8();
        m_prefix = kPickLabel.toByteArray() + bigEndian(quint32(room.size())) + room +
                   bigEndian(pickNumber);
    }

    // The next index below poolSize; none only if the library fails or, beyond any chance,
    // 2^32 blocks hold no word to keep.
    std::optional<quint64> nextIndex(quint64 poolSize)
    {
        // 2^64 mod poolSize words at the top would make the low indexes likelier: they are
        // skipped. (0 - n) % n is 2^64 mod n in unsigned arithmetic.
        const quint64 excess = (quint64(0) - poolSize) % poolSize;
        while (true) {
            const std::optional<quint64> word = nextWord();
            if (!word)
                return std::nullopt;
            if (excess == 0 || *word < quint64(0) - excess)
                return *word % poolSize;
        }
    }

private:
    std::optional<quint64> nextWord()
    {
        if (m_used == m_block.size()) {
            if (m_counter > kLastCounter)
                return std::nullopt;
            m_block = hmacSha256(m_seed, m_prefix + bigEndian(quint32(m_counter++)));
            m_used = 0;
            if (m_block.size() != kDigestSize)
                return std::nullopt;
        }
        const quint64 word = qFromBigEndian<quint64>(m_block.constData() + m_used);
        m_used += sizeof(quint64);
        return word;
    }

    QByteArray m_seed;
    QByteArray m_prefix;
    QByteArray m_block;
    qsizetype m_used = 0;
    quint64 m_counter = 0;
};

bool isBlank(QChar c)
{
    return kBlanks.find(c.unicode()) != std::u16string_view::npos;
}

} // namespace

QByteArray sha256(const QByteArray& data)
{
    QByteArray digest(kDigestSize, Qt::Uninitialized);
    size_t size = 0;
    if (!EVP_Q_digest(nullptr, "SHA256", nullptr, data.constData(), size_t(data.size()),
                      reinterpret_cast<unsigned char*>(digest.data()), &size) ||
        size != size_t(kDigestSize))
        return {};
    return digest;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message)
{
    const std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac)
        return {};
    const std::unique_ptr<EVP_MAC_CTX, MacDeleter> context(EVP_MAC_CTX_new(mac.get()));
    char digestName[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end()};
    QByteArray digest(kDigestSize, Qt::Uninitialized);
    size_t size = 0;
    // An empty QByteArray still points at a terminating zero: an empty key is a key, where a
    // null one would mean "the key set before".
    if (!context || !EVP_MAC_init(context.get(), bytes(key), size_t(key.size()), parameters) ||
        !EVP_MAC_update(context.get(), bytes(message), size_t(message.size())) ||
        !EVP_MAC_final(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &size,
                       size_t(digest.size())) ||
        size != size_t(kDigestSize))
        return {};
    return digest;
}

std::optional<QByteArray> newDrawSeed()
{
    QByteArray seed(kDrawSeedSize, Qt::Uninitialized);
    // RAND_bytes answers 1 only when its generator was seeded from the system's entropy.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(seed.data()), int(seed.size())) != 1)
        return std::nullopt;
    return seed;
}

std::optional<quint64> pickIndex(const QByteArray& seed, const QString& roomNumber,
                                 quint64 pickNumber, quint64 poolSize)
{
    if (poolSize == 0 || seed.size() != kDrawSeedSize)
        return std::nullopt;
    return PickStream(seed, roomNumber, pickNumber).nextIndex(poolSize);
}

QList<quint64> pickDistinct(const QByteArray& seed, const QString& roomNumber,
                            quint64 firstPickNumber, quint64 poolSize, qsizetype count)
{
    QList<quint64> picked;
    if (poolSize == 0 || seed.size() != kDrawSeedSize || count <= 0)
        return picked;
    const quint64 wanted = std::min(quint64(count), poolSize);
    std::unordered_set<quint64> taken;
    for (quint64 k = 0; k < wanted; ++k) {
        PickStream stream(seed, roomNumber, firstPickNumber + k);
        while (true) {
            const std::optional<quint64> index = stream.nextIndex(poolSize);
            if (!index)
                return {};
            if (taken.insert(*index).second) {
                picked.append(*index);
                break;
            }
        }
    }
    return picked;
}

QString canonicalName(const QString& name)
{
    QString text = name;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    text = text.normalized(QString::NormalizationForm_C);
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

QByteArray canonicalParticipants(const QStringList& names)
{
    QList<QByteArray> kept;
    kept.reserve(names.size());
    for (const QString& name : names) {
        const QString text = canonicalName(name);
        if (!text.isEmpty())
            kept.append(text.toUtf8());
    }
    // UTF-8 bytes sort as code points do; UTF-16 puts U+10000 and above before U+E000..U+FFFF.
    std::sort(kept.begin(), kept.end());
    QByteArray canonical;
    for (const QByteArray& name : kept)
        canonical += name + '\n';
    return canonical;
}

QByteArray participantsFingerprint(const QStringList& names)
{
    return sha256(canonicalParticipants(names));
}

QString groupedCode(const QByteArray& digest, int groups)
{
    const QString hex = QString::fromLatin1(digest.left(std::max(groups, 0) * 2).toHex().toUpper());
    QStringList parts;
    for (qsizetype at = 0; at < hex.size(); at += 4)
        parts.append(hex.mid(at, 4));
    return parts.join(u'-');
}

} // namespace pd
