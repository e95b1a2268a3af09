/*
 * Builds the Key declarations of the settings file and reads and writes values through them. Each
 * key function returns a fresh Key by value: general() makes a key in kGeneral, and number() makes
 * a Number key with bounds. Tier and slot keys come back empty when their number is out of range,
 * which callers test with isEmpty(). Reads fall back to the key's fallback, numbers are held to
 * the key's bounds by numberIn, and scrambled values are descrambled from their local 8-bit bytes.
 */
#include "settings/SettingsKeys.h"

#include "data/SettingsFile.h"
#include "data/Text.h"
#include "settings/TextScrambler.h"

#include <array>

namespace pd::keys {

namespace {
constexpr int kTiers = 8;
constexpr int kSlots = 3;

Key general(QStringView name, Kind kind = Kind::Text, QString fallback = {})
{
    return {kGeneral, name.toString(), kind, std::move(fallback)};
}

// The upper bound defaults to the largest int, so a number key given no high is held only from
// below.
Key number(QStringView section, QString name, QString fallback, int low,
           int high = std::numeric_limits<int>::max())
{
    return {section, std::move(name), Kind::Number, std::move(fallback), low, high};
}

} // namespace

Key disableEffects()
{
    return general(u"禁用特效", Kind::Truth);
}

Key rollSpeed()
{
    return number(kGeneral, QStringLiteral("滚动速度"), QStringLiteral("30"), 0);
}

Key music()
{
    return general(u"背景音乐", Kind::Truth);
}

Key photoWidth()
{
    return number(kGeneral, QStringLiteral("照片图片宽"), QStringLiteral("500"), 0);
}

Key photoHeight()
{
    return number(kGeneral, QStringLiteral("照片图片高"), QStringLiteral("400"), 0);
}

Key allowRepeats()
{
    return general(u"是否允许重复", Kind::Truth);
}

Key mainTitle()
{
    return general(u"zbt", Kind::Text, kDefaultTitle.toString());
}

Key subtitle()
{
    return general(u"fbt", Kind::Text, kDefaultTitle.toString());
}

Key displayMode()
{
    return general(u"界面大小", Kind::Text, kFullScreenMode.toString());
}

Key password()
{
    return general(u"password", Kind::Scrambled);
}

Key showScreen()
{
    return general(u"显示屏");
}

QString showScreenValue(const QString& name, const QSize& size)
{
    return name + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

QString showScreenName(const QString& value)
{
    // Split at the last bar: a screen's name may hold one.
    const qsizetype bar = value.lastIndexOf(u'|');
    // "A|B|1920x1080" gives "A|B"; a value with no bar comes back whole.
    return bar < 0 ? value : value.left(bar);
}

QString tierDesignName(int tier)
{
    static const std::array<const char16_t*, kTiers> names{
        u"特等奖", u"一等奖", u"二等奖", u"三等奖", u"四等奖", u"五等奖", u"六等奖", u"七等奖"};
    if (tier < 1 || tier > kTiers)
        return {};
    // Tier 1 is the first design name, so the index is tier − 1; tiers outside 1..8 already
    // returned empty above.
    return QString::fromUtf16(names[size_t(tier - 1)]);
}

Key tierName(int tier)
{
    // An empty design name means the tier is outside 1..8, so the key is empty as well.
    return tierDesignName(tier).isEmpty() ? Key{} : general(tierDesignName(tier));
}

Key tierCount(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? Key{} : general(QString(name + QStringLiteral("人数")));
}

Key tierBatch(int tier)
{
    const QString name = tierDesignName(tier);
    // The batch key is held to 1..kMaxBatch, and an empty value reads its fallback "1".
    return name.isEmpty() ? Key{}
                          : number(kGeneral, name + QStringLiteral("每次人数"), QStringLiteral("1"),
                                   1, kMaxBatch);
}

Key tierLanding(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? Key{}
                          : number(kGeneral, name + QStringLiteral("减速秒数"), QStringLiteral("0"),
                                   0, kMaxLanding);
}

Key tierOnly(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? Key{} : general(QString(name + QStringLiteral("限定")));
}

Key tierExcept(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? Key{} : general(QString(name + QStringLiteral("排除")));
}

Key groupColumn()
{
    return general(u"分组依据", Kind::Text, QStringLiteral("部门"));
}

Key tierPicture(int tier)
{
    // Picture keys are numbered rather than named after the design name: tier 3 gives "奖项3图片".
    return tier >= 1 && tier <= kTiers ? general(QStringLiteral("奖项%1图片").arg(tier)) : Key{};
}

Key designated(int tier, int slot)
{
    if (tier < 1 || tier > kTiers || slot < 1 || slot > kSlots)
        return {};
    // Within a slot, letters run tier by tier. The offset is (slot − 1) × 8 + (tier − 1), so tier
    // 2, slot 3 gives 'a' + 17, "r".
    return general(QString(QChar(u'a' + (slot - 1) * kTiers + (tier - 1))), Kind::Scrambled);
}

FontKeys fontKeys(QStringView label)
{
    const QString name = label.toString();
    // The face key has no fallback. The size and colour keys have an empty fallback and no lower
    // bound, so any stored number is kept as it is.
    return {Key{kFonts, name + QStringLiteral("字体"), Kind::Text, QString()},
            number(kFonts, name + QStringLiteral("字体大小"), QString(),
                   std::numeric_limits<int>::min()),
            number(kFonts, name + QStringLiteral("字体颜色"), QString(),
                   std::numeric_limits<int>::min())};
}

PlaceKeys placeKeys(QStringView elementName)
{
    // The titles are stored under the names of the labels that held them once.
    const auto stem = [elementName]() -> QString {
        if (elementName == u"透明标签_主标题")
            return QStringLiteral("标签1");
        if (elementName == u"透明标签_副标题")
            return QStringLiteral("标签2");
        if (elementName == u"透明标签_中奖人")
            return QStringLiteral("标签_中奖人");
        for (const QStringView own :
             {u"图片框_照片", u"透明标签_恭喜", u"透明标签_抽取进度", u"透明标签_奖项等级",
              u"组合框1", u"超级按钮", u"图片框_奖品"}) {
            if (elementName == own)
                return own.toString();
        }
        return {};
    }();
    // Any other element name gives empty PlaceKeys, whose isEmpty() is true because the left key
    // has no name.
    if (stem.isEmpty())
        return {};
    // Negative places are kept as they are: an element may stand partly off the screen.
    const Key left =
        number(kPlaces, stem + QStringLiteral("左边"), QString(), std::numeric_limits<int>::min());
    const Key top =
        number(kPlaces, stem + QStringLiteral("顶边"), QString(), std::numeric_limits<int>::min());
    // The main title's presence test is its left key; every other element uses its top key.
    return {left, top, elementName == u"透明标签_主标题" ? left : top};
}

QString read(const SettingsFile& settings, const Key& key)
{
    return settings.readKeyOr(key.section, key.name, key.fallback);
}

QString readAsStored(const SettingsFile& settings, const Key& key)
{
    return settings.readKey(key.section, key.name);
}

bool isStored(const SettingsFile& settings, const Key& key)
{
    // A key present with an empty value counts as not stored, the same as a missing one.
    return !readAsStored(settings, key).isEmpty();
}

bool readTruth(const SettingsFile& settings, const Key& key)
{
    Q_ASSERT(key.kind == Kind::Truth);
    return truthOf(read(settings, key));
}

int numberIn(const Key& key, QStringView text)
{
    Q_ASSERT(key.kind == Kind::Number);
    // With tierBatch (1..100), "250" gives 100, "-3" gives 1, and an empty text reads the fallback
    // "1". The negated test also sends any value that compares false with everything to the low
    // bound.
    const double value = numberOf(text.isEmpty() ? QStringView(key.fallback) : text);
    if (!(value >= key.low))
        return key.low;
    if (value >= key.high)
        return key.high;
    return truncateToInt(value);
}

int readNumber(const SettingsFile& settings, const Key& key)
{
    return numberIn(key, read(settings, key));
}

QByteArray readScrambled(const SettingsFile& settings, const Key& key)
{
    Q_ASSERT(key.kind == Kind::Scrambled);
    // The stored text is turned into local 8-bit bytes before it is descrambled.
    return descramble(toLocal8(read(settings, key)));
}

bool write(const SettingsFile& settings, const Key& key, QStringView text)
{
    return settings.writeKey(key.section, key.name, text);
}

bool writeTruth(const SettingsFile& settings, const Key& key, bool value)
{
    Q_ASSERT(key.kind == Kind::Truth);
    return write(settings, key, truthText(value));
}

bool writeNumber(const SettingsFile& settings, const Key& key, int value)
{
    Q_ASSERT(key.kind == Kind::Number);
    return write(settings, key, QString::number(value));
}

} // namespace pd::keys
