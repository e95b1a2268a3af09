/*
 * Free functions that act on the main screen's prize elements. One decodes a file into the prize
 * picture, one shows or hides the picture together with its bars and name label, and one lays the
 * four bars along the picture's edges. Load the picture before deciding visibility, because
 * showPrizeFrameIfPicture goes by whether the picture box holds one.
 */
#include "screen/PrizeFrame.h"

#include "data/FileIo.h"
#include "media/PictureDecoder.h"
#include "screen/BatchGrid.h"
#include "screen/MainScreen.h"
#include "screen/PictureBox.h"

namespace pd {

bool loadPrizePicture(MainScreen& screen, const QString& path)
{
    const QByteArray bytes = path.isEmpty() ? QByteArray() : readWholeFile(path);
    screen.图片框_奖品->setPicture(decodePicture(bytes, screen.图片框_奖品->size()));
    return screen.图片框_奖品->hasPicture();
}

void showPrizeFrameIfPicture(MainScreen& screen)
{
    // A batch's grid takes the room's width: the prize waits until the tier draws one at a
    // time again.
    const bool visible = screen.图片框_奖品->hasPicture() && screen.批量网格->isHidden();
    for (QWidget* w :
         {static_cast<QWidget*>(screen.图片框_奖品), screen.分隔条_左, screen.分隔条_右,
          screen.分隔条_上, screen.分隔条_下, static_cast<QWidget*>(screen.透明标签_奖品名称)})
        w->setVisible(visible);
}

void placeFrameBarsOnPicture(MainScreen& screen)
{
    const QRect p = screen.图片框_奖品->geometry();
    screen.分隔条_左->setGeometry(p.x(), p.y(), screen.分隔条_左->width(), p.height());
    // The right bar starts at x + width, one column past the picture. For example, a picture at x
    // 100 and 200 wide puts the right bar at x 300.
    screen.分隔条_右->setGeometry(p.x() + p.width(), p.y(), screen.分隔条_右->width(), p.height());
    screen.分隔条_上->setGeometry(p.x(), p.y(), p.width(), screen.分隔条_上->height());
    screen.分隔条_下->setGeometry(p.x(), p.y() + p.height(), p.width(), screen.分隔条_下->height());
}

} // namespace pd
