// The winners view "中奖名单": the standing winners over the whole main window, in pages a
// presenter turns from the back of the hall. Two page styles: the chosen tier's winners as
// photos with their names (a name card where there is no photo), and every tier's winners as
// lists of names under their tier's heading. It reads the results as they stand, so the
// winners of a run it went on with show too.
#pragma once

#include "draw/ResultsLog.h"
#include "draw/ui/WinnersPages.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <atomic>
#include <memory>

namespace pd {

class MainScreen;
class NameCardMaker;
struct Session;

class WinnersView final : public QWidget
{
    Q_OBJECT
public:
    enum class Style { ChosenTier, AllTiers };
    enum class TilePicture { Pending, Photo, NameCard };
    Q_ENUM(Style)
    Q_ENUM(TilePicture)

    // A child of the screen, hidden until opened.
    WinnersView(MainScreen& screen, Session& session);
    ~WinnersView() override;

    // Covers the screen with the standing winners as they are now, at the first page: the
    // chosen tier's page style when a tier is chosen, the all-tiers one otherwise.
    void open();
    // Back to the draw; the Start/Stop button gets the keyboard again.
    void leave();
    bool isOpen() const { return isVisible(); }

    Style style() const { return m_style; }
    void switchStyle();
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_page; }
    // Turns by pages, stopping at the first and the last.
    void turnPage(int by);

    // The winners' names a page shows, in their order on it (what painting draws).
    QStringList pageNames(int page) const;
    // The places of a page's photo tiles (style ChosenTier), in the order of pageNames.
    QList<QRect> tileRects(int page) const;
    // The tier headings a page shows (style AllTiers).
    QStringList pageHeadings(int page) const;
    // The line above the pages: what they show and which page this is.
    QString caption() const { return m_caption; }
    // The line shown instead of pages when there is nothing to list; empty otherwise.
    QString emptyText() const { return m_emptyText; }
    QFont nameFont() const;
    // What a tile of the current page shows for the name.
    TilePicture tilePicture(const QString& name) const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();
    void updateCaption();
    // The part below the caption where the pages are laid out.
    QRect listArea() const;
    int captionPixels() const;
    int captionHeight() const;
    int headingPixels() const;
    // The pictures of the current page's tiles: quick ones at once, the rest from workers.
    void loadPictures();
    void pictureDecoded(const QString& name, const QImage& photo, int generation);
    QImage nameCard(const QString& name);

    MainScreen& m_screen;
    Session& m_session;
    QList<Announcement> m_winners;
    QString m_chosenTier;
    Style m_style = Style::AllTiers;
    QList<WinnersPage> m_pages;
    int m_page = 0;
    QString m_caption;
    QString m_emptyText;
    int m_namePixels = 24;
    QSize m_photoSize;
    // Decoded for m_photoSize; a worker's result for another size is dropped.
    QHash<QString, QImage> m_pictures;
    QHash<QString, TilePicture> m_pictureKinds;
    QImage m_backgroundScaled;
    QSize m_laidOutFor;
    QSize m_cardSize;
    std::unique_ptr<NameCardMaker> m_cardMaker;
    // Counts layouts and closings, shared with the workers: a picture decoded for an earlier
    // layout is dropped, and a worker whose layout is gone decodes nothing.
    std::shared_ptr<std::atomic<int>> m_liveGeneration = std::make_shared<std::atomic<int>>(0);
    // Photos decoded at tile size. A pool of the view's own: Qt's painting and image scaling
    // hand their parts to the global pool and would wait behind a page of photos.
    QThreadPool m_decoders;
};

} // namespace pd
