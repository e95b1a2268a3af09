// Every section and key of the settings file "peizhi.a", named once. The names are those of
// files made on Windows, which every version reads back the same: they never change.
#pragma once

#include <QSize>
#include <QString>
#include <QStringView>

namespace pd::keys {

// Sections: general settings, fonts and colours, stored places.
inline constexpr QStringView kGeneral = u"zbt";
inline constexpr QStringView kFonts = u"yanse";
inline constexpr QStringView kPlaces = u"zweizhi";

// Section "zbt".
inline constexpr QStringView kDisableEffects = u"禁用特效";
inline constexpr QStringView kRollSpeed = u"滚动速度";
inline constexpr QStringView kMusic = u"背景音乐";
inline constexpr QStringView kPhotoWidth = u"照片图片宽";
inline constexpr QStringView kPhotoHeight = u"照片图片高";
inline constexpr QStringView kAllowRepeats = u"是否允许重复";
inline constexpr QStringView kMainTitle = u"zbt";
inline constexpr QStringView kSubtitle = u"fbt";
inline constexpr QStringView kDisplayMode = u"界面大小";
inline constexpr QStringView kPassword = u"password";
// Both titles when their key is missing.
inline constexpr QStringView kDefaultTitle = u"某某公司现场抽奖仪式";
// The values of kDisplayMode.
inline constexpr QStringView kWindowMode = u"窗口";
inline constexpr QStringView kFullScreenMode = u"全屏";
// The screen the show stands on, remembered by its name and size: "HDMI-1|1920x1080". A
// start opens on it when a screen of that name is connected.
inline constexpr QStringView kShowScreen = u"显示屏";
QString showScreenValue(const QString& name, const QSize& size);
// The name in a value of kShowScreen (all of it when it holds no size).
QString showScreenName(const QString& value);

// The eight tiers are stored by number, under the design name of the tier ("特等奖" …
// "七等奖"), whatever they are called now. Tiers are 1..8; other numbers give empty texts.
QString tierDesignName(int tier);
QString tierNameKey(int tier);
QString tierCountKey(int tier);
QString tierPictureKey(int tier);
// How many winners one press draws in the tier ("特等奖每次人数", after the count's key); a
// file without it draws one at a time.
QString tierBatchKey(int tier);
// The designated winner of a tier's slot 1..3: keys "a".."h" hold slot 1 of tiers 1..8,
// "i".."p" slot 2, "q".."x" slot 3.
QString designatedKey(int tier, int slot);

// Section "yanse": three keys per label, named after the label.
inline constexpr QStringView kMainTitleFont = u"主标题";
inline constexpr QStringView kSubtitleFont = u"副标题";
inline constexpr QStringView kWinnerFont = u"中奖人";
inline constexpr QStringView kAnnouncementFont = u"恭喜";
struct FontKeys
{
    QString face;
    QString size;
    // Also the switch: a label's stored font applies only when its colour is stored.
    QString colour;
};
FontKeys fontKeys(QStringView label);

// Section "zweizhi": an element's left and top, and the key whose presence says the place is
// stored (the top, but the main title's left), by the element's form name ("图片框_照片").
struct PlaceKeys
{
    QString left;
    QString top;
    QString test;
    bool isEmpty() const { return left.isEmpty(); }
};
// Empty for an element whose place is not stored.
PlaceKeys placeKeys(QStringView elementName);

} // namespace pd::keys
