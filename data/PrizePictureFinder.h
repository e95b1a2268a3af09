// Prize pictures of an event folder that was copied to another computer. The settings store
// each picture's full path, which points nowhere once the folder has moved (a folder made on
// Windows holds paths like "D:\奖品\1.jpg"): the file of the same name in the event folder,
// then in its sub-folders other than the photos, stands in.
#pragma once

#include <QHash>
#include <QString>

namespace pd {

class PrizePictureFinder final
{
public:
    explicit PrizePictureFinder(QString eventFolder);

    // The stored path when it names a file; otherwise the stand-in, or an empty text when
    // there is none. The event folder is searched once per stored path and run: the tier
    // chooser asks on every keystroke.
    QString locate(const QString& stored);

private:
    QString search(const QString& fileName) const;

    QString m_eventFolder;
    QHash<QString, QString> m_standIns;
};

} // namespace pd
