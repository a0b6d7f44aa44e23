#pragma once

#include <QWidget>

namespace Tillbook {

class AppContext;
class SelectProduct;
class SellBuyTable;
class SimpleButton;

// What the sale page and the stock page show under the home page's header: the product picker
// beside the basket's table (330 wide) on a wide window; on a small one the button that opens
// the picker in a dialog, over the table. Each page works on its own basket.
class SellingPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tableWidth = 330;

    bool isSale() const { return m_isSale; }
    bool isSmallScreen() const { return m_small; }
    // The home page tells it when the window crosses the small-screen width.
    void setSmallScreen(bool small);

    SelectProduct *picker() const { return m_picker; }
    SellBuyTable *table() const { return m_table; }
    // Opens the picker dialog; shown on small screens only.
    SimpleButton *selectButton() const { return m_select; }

public Q_SLOTS:
    // The home page shows the page at `index`: the table takes the scanner while it is this one.
    void selectedPageChanged(int index);
    // The basket changed: the table shows it and the tiles mark what it holds.
    void rebuild();

protected:
    SellingPage(AppContext &till, bool isSale, int pageIndex, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void openPickerDialog();

    AppContext &m_till;
    const bool m_isSale;
    bool m_small = false;
    bool m_shownOnce = false;
    SelectProduct *m_picker;
    SellBuyTable *m_table;
    SimpleButton *m_select;
};

// Where the cashier sells: side-menu index 1, the sale basket.
class SalePage final : public SellingPage
{
public:
    static constexpr int pageIndex = 1;
    explicit SalePage(AppContext &till, QWidget *parent = nullptr)
        : SellingPage(till, true, pageIndex, parent)
    { }
};

// Where goods received are entered as a purchase: side-menu index 2, the purchase basket.
class StockPage final : public SellingPage
{
public:
    static constexpr int pageIndex = 2;
    explicit StockPage(AppContext &till, QWidget *parent = nullptr)
        : SellingPage(till, false, pageIndex, parent)
    { }
};

} // namespace Tillbook
