#pragma once

#include "images/picture_source.h"
#include "kit/info_row.h"
#include "records/product.h"

#include <QAbstractListModel>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVariantAnimation;

namespace Tillbook {

class AppContext;
class Basket;
class Session;
class SimpleButton;
class Translator;

// The lines of one basket, most recently added first.
class BasketRowModel : public QAbstractListModel
{
public:
    BasketRowModel(Session &session, bool isSale, QObject *parent = nullptr);

    Basket &basket() const;
    const Product &product(int row) const;
    double quantity(int row) const;
    // Reads the basket again after it changed.
    void reload();
    // Tells the views that the rows showing the picture at `address` must be drawn again.
    void pictureChanged(const QString &address);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    Session &m_session;
    bool m_isSale;
};

// Paints a basket row: the product's picture at the reading start, then its name, line price,
// quantity and line total.
class BasketRowDelegate : public QStyledItemDelegate
{
public:
    BasketRowDelegate(const Translator &translator, bool isSale, PictureSource *pictures,
                      QObject *parent = nullptr);

    // The information lines of a row, as painted.
    QList<InfoRow> rowLines(const Product &product, double quantity) const;
    void setPictureSource(PictureSource *pictures) { m_pictures = pictures; }
    // Whether a picture of the last paint was still loading: its ring must turn.
    bool paintedLoading() const { return m_paintedLoading; }
    void startPaint() const { m_paintedLoading = false; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect pictureRect(const QRect &cell, Qt::LayoutDirection direction);

    static constexpr int rowHeight = 101;
    static constexpr int pictureSize = 75;
    static constexpr int labelWidth = 90;

private:
    const Translator &m_translator;
    bool m_isSale;
    QPointer<PictureSource> m_pictures;
    mutable bool m_paintedLoading = false;
};

// The row list: a tap on a row and a press held on it are told apart; a double tap is two taps
// no more than the first one opens. It never takes the keyboard focus from the scan input.
class BasketRowList : public QListView
{
    Q_OBJECT

public:
    explicit BasketRowList(QWidget *parent = nullptr);

    // Scrolls back to the top over 500 ms.
    void scrollToTopAnimated();

Q_SIGNALS:
    void rowTapped(int row);
    void rowLongPressed(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_hold;
    QPoint m_pressedAt;
    int m_pressedRow = -1;
    QVariantAnimation *m_scroll;
};

// One basket as the sale page (isSale) or the stock page shows it: its rows, the totals and
// the button that makes the ticket. A hidden input, focused while the table's page is shown,
// takes what a barcode scanner types.
class SellBuyTable : public QWidget
{
    Q_OBJECT

public:
    // `pageIndex` is the side-menu index of the page that shows the table.
    SellBuyTable(AppContext &till, bool isSale, int pageIndex, QWidget *parent = nullptr);
    ~SellBuyTable() override;

    bool isSale() const { return m_isSale; }
    // Where the rows take their pictures from: the till's loader unless told otherwise.
    void setPictureSource(PictureSource *pictures);

    // The quiet time after the last character of a scan.
    static constexpr int scanQuietMs = 200;

    // Looks an exact barcode up among the active products and puts the product into the
    // basket, or tells that nothing matched.
    void doSomething(const QString &code);
    // Counts the basket again and shows the totals and the button's state.
    void refreshTotal();
    // Reads the basket again, scrolls to the top and gives the scan input the focus back.
    void refreshList();
    // The basket was changed elsewhere (the product picker): show it.
    void reload();

    // The side menu chose a page: the scan input holds the focus only while its page is shown.
    void selectedPageChanged(int pageIndex);

    // Opens the keypad for a row's quantity, or asks whether to take the row out.
    void editQuantity(int row);
    void askRemove(int row);
    // The sale button's action.
    void sell();

    QLineEdit *scanInput() const { return m_scanInput; }
    BasketRowList *rowList() const { return m_list; }
    BasketRowModel *rowModel() const { return m_model; }
    BasketRowDelegate *rowDelegate() const { return m_delegate; }
    // Nothing for a member without the right to make this table's tickets.
    SimpleButton *saleButton() const { return m_button; }
    QLabel *emptyText() const { return m_empty; }
    QLabel *countLabel() const { return m_count; }
    QLabel *totalLabel() const { return m_total; }
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    // A row was taken out or a ticket started: the page shows the basket again.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void scanTextChanged();
    void scanQuietTimeOver();
    void focusScanInput();
    bool maySell() const;
    void setBusy(bool busy);

    AppContext &m_till;
    const bool m_isSale;
    const int m_pageIndex;
    QLineEdit *m_scanInput;
    QTimer m_scanTimer;
    QElapsedTimer m_sinceKey;
    qint64 m_firstKeyMs = 0;
    qint64 m_lastKeyMs = 0;
    int m_keyCount = 0;
    bool m_enterTyped = false;
    BasketRowModel *m_model;
    BasketRowDelegate *m_delegate;
    BasketRowList *m_list;
    QLabel *m_empty;
    QStackedWidget *m_rows;
    QLabel *m_count;
    QLabel *m_total;
    QStackedWidget *m_bottom;
    SimpleButton *m_button = nullptr;
    bool m_busy = false;
    bool m_pageShown = true;
    QMetaObject::Connection m_pictureConnection;
};

} // namespace Tillbook
