// What the photo frame shows of a participant: during the roll a small preview, so that each
// tick keeps pace with the timer; at the Stop the winner's photo, at once for a photo of
// ordinary size and through its preview first for a big one.
#pragma once

#include "media/PreviewCache.h"

#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace pd {

class PhotoCatalogue;

class FramePictures final
{
public:
    FramePictures(const PhotoCatalogue& photos, const PreviewCache& previews)
        : m_photos(photos), m_previews(previews)
    {
    }

    // A roll tick's picture of the pick name (a member of pool, the roll's candidates) for a
    // frame of that size: its prepared preview, else its photo's embedded one, else another
    // member's prepared preview standing in, so that the roll keeps its pace while previews are
    // made (the pick itself stays as drawn). A null picture empties the frame (no photo, or one
    // that is no picture); nothing keeps the frame as it is.
    std::optional<QImage> rollPicture(const QString& name, const QStringList& pool, QSize frame);

    // The name's own quick picture for a box of that size: its prepared preview, else its
    // photo's embedded one; null when there is neither yet (never another's picture).
    QImage ownPreview(const QString& name, QSize box) const;

    struct WinnerPicture
    {
        // What the frame shows now (null: an empty frame).
        QImage now;
        // The photo is big: now is its preview (never another's), the photo follows through
        // decodeWhole.
        bool wholeLater = false;
    };
    // The winner's photo for a frame of that size. One of ordinary size decodes, scaled inside
    // the decoder, in a few milliseconds; a big one (48 megapixels, a progressive file) would
    // hold the announcement for a second.
    WinnerPicture winnerPicture(const QString& name, QSize frame) const;
    // Decodes the photo on a worker; done runs on context's thread, when the photo is a picture.
    void decodeWhole(const QString& name, QSize frame, QObject* context,
                     std::function<void(const QImage&)> done) const;

private:
    // A quick picture: the prepared preview found, else the embedded one of the photo whose
    // first bytes are head (turned as the photo), else none.
    QImage previewOf(const PreviewCache::Lookup& found, QByteArrayView head, QSize frame) const;

    const PhotoCatalogue& m_photos;
    const PreviewCache& m_previews;
    // Which prepared preview stands in next, and the members of the roll it may stand in
    // from (made again when the roll's pool is another).
    quint64 m_standInCursor = 0;
    QSet<QString> m_rollMembers;
    QStringList m_rollMembersOf;
};

} // namespace pd
