#include "settings/SettingsKeys.h"

#include <array>

namespace pd::keys {

namespace {
constexpr int kTiers = 8;
constexpr int kSlots = 3;
} // namespace

QString showScreenValue(const QString& name, const QSize& size)
{
    return name + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height());
}

QString showScreenName(const QString& value)
{
    // Split at the last bar: a screen's name may hold one.
    const qsizetype bar = value.lastIndexOf(u'|');
    return bar < 0 ? value : value.left(bar);
}

QString tierDesignName(int tier)
{
    static const std::array<const char16_t*, kTiers> names{
        u"特等奖", u"一等奖", u"二等奖", u"三等奖", u"四等奖", u"五等奖", u"六等奖", u"七等奖"};
    if (tier < 1 || tier > kTiers)
        return {};
    return QString::fromUtf16(names[size_t(tier - 1)]);
}

QString tierNameKey(int tier)
{
    return tierDesignName(tier);
}

QString tierCountKey(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? QString() : name + QStringLiteral("人数");
}

QString tierBatchKey(int tier)
{
    const QString name = tierDesignName(tier);
    return name.isEmpty() ? QString() : name + QStringLiteral("每次人数");
}

QString tierPictureKey(int tier)
{
    return tier >= 1 && tier <= kTiers ? QStringLiteral("奖项%1图片").arg(tier) : QString();
}

QString designatedKey(int tier, int slot)
{
    if (tier < 1 || tier > kTiers || slot < 1 || slot > kSlots)
        return {};
    return QString(QChar(u'a' + (slot - 1) * kTiers + (tier - 1)));
}

FontKeys fontKeys(QStringView label)
{
    const QString name = label.toString();
    return {name + QStringLiteral("字体"), name + QStringLiteral("字体大小"),
            name + QStringLiteral("字体颜色")};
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
    if (stem.isEmpty())
        return {};
    const QString left = stem + QStringLiteral("左边");
    const QString top = stem + QStringLiteral("顶边");
    return {left, top, elementName == u"透明标签_主标题" ? left : top};
}

} // namespace pd::keys
