// Every key of the settings file "peizhi.a", declared once: its section, its name, the kind of
// value it holds, what a missing key reads as, and the bounds a number is held to. The names
// are those of files made on Windows, which every version reads back the same: they never
// change. Every read and write of the file goes through these declarations.
#pragma once

#include <QSize>
#include <QString>
#include <QStringView>

#include <limits>

namespace pd {
class SettingsFile;
}

namespace pd::keys {

// Sections: general settings, fonts and colours, stored places.
inline constexpr QStringView kGeneral = u"zbt";
inline constexpr QStringView kFonts = u"yanse";
inline constexpr QStringView kPlaces = u"zweizhi";

enum class Kind {
    // Text as typed.
    Text,
    // "真" or anything else (false).
    Truth,
    // A typed number, read as a whole number held between the key's bounds.
    Number,
    // Text stored scrambled (the password, the designated winners).
    Scrambled,
};

struct Key
{
    QStringView section;
    QString name;
    Kind kind = Kind::Text;
    // What a missing key reads as; a number reads it for an empty value too.
    QString fallback;
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
    bool isEmpty() const { return name.isEmpty(); }
};

// Section "zbt".
Key disableEffects();
// The roll's period in milliseconds; a text that is no number stops the roll (0).
Key rollSpeed();
Key music();
Key photoWidth();
Key photoHeight();
Key allowRepeats();
Key mainTitle();
Key subtitle();
Key displayMode();
Key password();
// Both titles when their key is missing.
inline constexpr QStringView kDefaultTitle = u"某某公司现场抽奖仪式";
// The values of displayMode().
inline constexpr QStringView kWindowMode = u"窗口";
inline constexpr QStringView kFullScreenMode = u"全屏";
// The screen the show stands on, remembered by its name and size: "HDMI-1|1920x1080". A
// start opens on it when a screen of that name is connected.
Key showScreen();
QString showScreenValue(const QString& name, const QSize& size);
// The name in a value of showScreen() (all of it when it holds no size).
QString showScreenName(const QString& value);

// The eight tiers are stored by number, under the design name of the tier ("特等奖" …
// "七等奖"), whatever they are called now. Tiers are 1..8; other numbers give empty keys.
QString tierDesignName(int tier);
Key tierName(int tier);
Key tierCount(int tier);
Key tierPicture(int tier);
// How many winners one press draws in the tier ("特等奖每次人数", after the count's key),
// 1 to kMaxBatch; a file without it draws one at a time.
inline constexpr int kMaxBatch = 100;
Key tierBatch(int tier);
// The seconds the roll of the tier takes to slow down and land on the winner fixed at the
// Stop ("特等奖减速秒数"), 0 to kMaxLanding; a file without it stops at once.
inline constexpr int kMaxLanding = 10;
Key tierLanding(int tier);
// Who may win the tier: the groups it is limited to ("特等奖限定") and the groups it leaves
// out ("特等奖排除"), separated by "、" or commas; a file without them lets everyone win.
Key tierOnly(int tier);
Key tierExcept(int tier);
// The roster column whose values are the groups ("分组依据"); 部门 when not stored.
Key groupColumn();
// The designated winner of a tier's slot 1..3: keys "a".."h" hold slot 1 of tiers 1..8,
// "i".."p" slot 2, "q".."x" slot 3.
Key designated(int tier, int slot);

// Section "yanse": three keys per label, named after the label.
inline constexpr QStringView kMainTitleFont = u"主标题";
inline constexpr QStringView kSubtitleFont = u"副标题";
inline constexpr QStringView kWinnerFont = u"中奖人";
inline constexpr QStringView kAnnouncementFont = u"恭喜";
struct FontKeys
{
    Key face;
    Key size;
    // Also the switch: a label's stored font applies only when its colour is stored.
    Key colour;
};
FontKeys fontKeys(QStringView label);

// Section "zweizhi": an element's left and top, and the key whose presence says the place is
// stored (the top, but the main title's left), by the element's form name ("图片框_照片").
struct PlaceKeys
{
    Key left;
    Key top;
    Key test;
    bool isEmpty() const { return left.isEmpty(); }
};
// Empty for an element whose place is not stored.
PlaceKeys placeKeys(QStringView elementName);

// Reading and writing through a key. A key's value is "stored" when the file holds it with
// a value that is not empty.
QString read(const SettingsFile& settings, const Key& key);
// The value as the file holds it, empty when missing (a number's text as typed).
QString readAsStored(const SettingsFile& settings, const Key& key);
bool isStored(const SettingsFile& settings, const Key& key);
bool readTruth(const SettingsFile& settings, const Key& key);
int readNumber(const SettingsFile& settings, const Key& key);
// The number a typed text gives for the key (what readNumber gives when the file holds it).
int numberIn(const Key& key, QStringView text);
// Scrambled keys read back as the bytes that were scrambled.
QByteArray readScrambled(const SettingsFile& settings, const Key& key);
// False when the file could not be written.
bool write(const SettingsFile& settings, const Key& key, QStringView text);
bool writeTruth(const SettingsFile& settings, const Key& key, bool value);
bool writeNumber(const SettingsFile& settings, const Key& key, int value);

} // namespace pd::keys
