#include "media/FramePictures.h"

#include "data/PhotoCatalogue.h"
#include "media/PictureDecoder.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

namespace pd {

namespace {
// Enough of a photo's first bytes for its size, its orientation and its embedded preview.
constexpr qint64 kPhotoHeadBytes = 128 * 1024;
// Photos up to this size are decoded at the Stop itself, well within the announcement's pace.
// A progressive photo decodes several times slower than a baseline one.
constexpr qint64 kDecodeAtStopPixels = 16'000'000;
constexpr qint64 kDecodeAtStopProgressivePixels = 4'000'000;
} // namespace

QImage FramePictures::previewOf(const PreviewCache::Lookup& found, QByteArrayView head,
                                QSize frame) const
{
    if (found.status == PreviewCache::Status::Prepared) {
        if (QImage picture = decodePicture(found.preview, frame); !picture.isNull())
            return picture;
    }
    const QByteArrayView embedded = embeddedPreviewOf(head);
    return embedded.isEmpty() ? QImage() : decodePicture(embedded, frame, exifOrientationOf(head));
}

std::optional<QImage> FramePictures::rollPicture(const QString& name, const QStringList& pool,
                                                 QSize frame)
{
    // A photo without a prepared or an embedded preview is never decoded whole here.
    const PreviewCache::Lookup found = m_previews.lookup(name);
    if (found.status == PreviewCache::Status::Prepared) {
        if (QImage picture = previewOf(found, {}, frame); !picture.isNull())
            return picture;
    }
    if (found.status == PreviewCache::Status::Undecodable)
        return QImage();
    const QByteArray head = m_photos.readPhoto(name, kPreviewSearchBytes);
    if (head.isEmpty())
        return QImage();
    QImage picture = previewOf({}, head, frame);
    if (embeddedPreviewOf(head).isEmpty()) {
        // Stand-ins come from this roll only: nobody already drawn or held out flickers by.
        if (m_rollMembersOf.constData() != pool.constData() || m_rollMembersOf != pool) {
            m_rollMembers = QSet<QString>(pool.cbegin(), pool.cend());
            m_rollMembersOf = pool;
        }
        picture = previewOf(m_previews.standIn(m_standInCursor,
                                               [this](const QString& member) {
                                                   return m_rollMembers.contains(member);
                                               }),
                            {}, frame);
    }
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

QImage FramePictures::ownPreview(const QString& name, QSize box) const
{
    const PreviewCache::Lookup found = m_previews.lookup(name);
    if (found.status == PreviewCache::Status::Prepared)
        return previewOf(found, {}, box);
    if (found.status != PreviewCache::Status::EmbeddedUsable)
        return QImage();
    return previewOf({}, m_photos.readPhoto(name, kPreviewSearchBytes), box);
}

FramePictures::WinnerPicture FramePictures::winnerPicture(const QString& name, QSize frame) const
{
    const QByteArray head = m_photos.readPhoto(name, kPhotoHeadBytes);
    if (head.isEmpty())
        return {};
    // A head shorter than asked for is the whole photo already.
    const QSize declared = pictureSizeOf(head);
    const qint64 limit =
        isProgressiveJpeg(head) ? kDecodeAtStopProgressivePixels : kDecodeAtStopPixels;
    if (declared.isValid() && qint64(declared.width()) * declared.height() <= limit) {
        const QByteArray whole = head.size() < kPhotoHeadBytes ? head : m_photos.readPhoto(name);
        return {decodePicture(whole, frame), false};
    }
    // The winner's preview at once, and the photo itself when a worker has decoded it. Never
    // another participant's picture meanwhile: no preview, an empty frame.
    return {previewOf(m_previews.lookup(name), head, frame), true};
}

void FramePictures::decodeWhole(const QString& name, QSize frame, QObject* context,
                                std::function<void(const QImage&)> done) const
{
    const QPointer<QObject> target = context;
    QThreadPool::globalInstance()->start([photos = m_photos, name, frame, target, done] {
        const QImage photo = decodePicture(photos.readPhoto(name), frame);
        if (photo.isNull() || !target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [target, done, photo] {
                if (target)
                    done(photo);
            },
            Qt::QueuedConnection);
    });
}

} // namespace pd
