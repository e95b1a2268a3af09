#include "screen/FontFaces.h"

#include <QFontDatabase>
#include <QWidget>

#include <cmath>

namespace pd {

namespace {
const char* const kFaceProperty = "pdFaceName";

QString firstInstalled(std::initializer_list<const char*> candidates)
{
    const QStringList families = QFontDatabase::families();
    for (const char* c : candidates) {
        const QString name = QString::fromUtf8(c);
        if (families.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

QString anyCjkFamily()
{
    static const QString family = [] {
        // Windows' own Chinese faces first, on a Windows without the design's faces.
        const QString preferred =
            firstInstalled({"微软雅黑", "Microsoft YaHei", "WenQuanYi Micro Hei",
                            "Noto Sans CJK SC", "Droid Sans Fallback", "AR PL UMing CN"});
        if (!preferred.isEmpty())
            return preferred;
        const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return cjk.isEmpty() ? QString() : cjk.first();
    }();
    return family;
}
} // namespace

QString installedFamilyFor(const QString& faceName)
{
    // The design's own face where it is installed (as on Chinese Windows), under its Chinese
    // or its English name.
    static const QList<std::pair<QString, QString>> designFaces = {
        {QStringLiteral("宋体"), QStringLiteral("SimSun")},
        {QStringLiteral("隶书"), QStringLiteral("LiSu")},
        {QStringLiteral("幼圆"), QStringLiteral("YouYuan")}};
    const QStringList families = QFontDatabase::families();
    for (const auto& [chinese, english] : designFaces) {
        if (faceName != chinese && faceName.compare(english, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& name : {chinese, english}) {
            if (families.contains(name, Qt::CaseInsensitive))
                return name;
        }
    }
    QString mapped;
    // Where the design's face is missing, a face of the same kind that every Chinese Windows
    // has comes first (隶书 and 幼圆 come with Office only): 楷体 is brush-like as 隶书 is,
    // 微软雅黑 and 等线 are round and plain as 幼圆 is. Then the free faces of Linux.
    // The titles are set in bold 宋体: the serif face must have a bold of its own, since a
    // face without one (AR PL UMing) is drawn thin on a projector however bold it is asked.
    if (faceName == u"宋体" || faceName == u"新宋体" ||
        faceName.compare(u"SimSun", Qt::CaseInsensitive) == 0)
        mapped = firstInstalled(
            {"新宋体", "NSimSun", "Noto Serif CJK SC", "AR PL UMing CN", "AR PL SungtiL GB"});
    else if (faceName == u"隶书" || faceName == u"楷体" ||
             faceName.compare(u"LiSu", Qt::CaseInsensitive) == 0)
        mapped = firstInstalled(
            {"楷体", "KaiTi", "华文楷体", "STKaiti", "AR PL UKai CN", "AR PL KaitiM GB"});
    else if (faceName == u"幼圆" || faceName == u"黑体" || faceName == u"微软雅黑" ||
             faceName.compare(u"YouYuan", Qt::CaseInsensitive) == 0)
        mapped = firstInstalled({"微软雅黑", "Microsoft YaHei", "等线", "DengXian",
                                 "Noto Sans CJK SC", "WenQuanYi Micro Hei"});
    else if (!faceName.isEmpty() && QFontDatabase::families().contains(faceName))
        mapped = faceName;
    return mapped.isEmpty() ? anyCjkFamily() : mapped;
}

QString designFaceReport()
{
    QString report;
    for (const QString& face :
         {QStringLiteral("宋体"), QStringLiteral("隶书"), QStringLiteral("幼圆")})
        report += face + u'=' + installedFamilyFor(face) + u'\n';
    return report;
}

QFont designFont(const QString& faceName, int heightPx, bool bold, double dpi)
{
    QFont font(installedFamilyFor(faceName));
    font.setPointSize(qMax(1, int(std::lround(heightPx * 72.0 / dpi))));
    font.setBold(bold);
    return font;
}

QString faceNameOf(const QWidget* widget)
{
    const QVariant v = widget->property(kFaceProperty);
    return v.isValid() ? v.toString() : widget->font().family();
}

int pointSizeOf(const QWidget* widget)
{
    const QVariant v = widget->property("pdPointSize");
    return v.isValid() ? v.toInt() : widget->font().pointSize();
}

void setLabelFont(QWidget* widget, const QString& faceName, int pointSize, bool bold, bool italic,
                  bool underline, bool strikeOut)
{
    QFont font(installedFamilyFor(faceName));
    // Qt refuses sizes below 1; the stored size is still what the operator chose.
    font.setPointSize(qMax(1, pointSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    widget->setFont(font);
    widget->setProperty(kFaceProperty, faceName);
    widget->setProperty("pdPointSize", pointSize);
}

} // namespace pd
