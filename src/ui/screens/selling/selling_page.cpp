/*
 * Builds the sale or stock page: an embedded product picker beside a fixed-width basket table,
 * with a full-width button above them that opens the picker in a dialog instead. setSmallScreen
 * switches which of the picker and the button is visible and lets the table fill the width on a
 * small window. The picker's and the table's changed signals both lead to rebuild, which reloads
 * the table and, only while the picker is showing, its tiles. m_shownOnce keeps the first show and
 * the first layout switch from reloading the picker again.
 */
#include "selling_page.h"

#include "app_context.h"
#include "kit/simple_button.h"
#include "select_product.h"
#include "sell_buy_table.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

namespace Tillbook {

SellingPage::SellingPage(AppContext &till, bool isSale, int pageIndex, QWidget *parent)
    : QWidget(parent)
    , m_till(till)
    , m_isSale(isSale)
    , m_picker(new SelectProduct(till, isSale, SelectProduct::Mode::Embedded, nullptr, this))
    , m_table(new SellBuyTable(till, isSale, pageIndex, this))
    , m_select(new SimpleButton(AppColors::buttonAddBlue(),
                                till.translator.trans(AppStrings::SELECT_PRODUCT), 35, 12, 0, this))
{
    setObjectName(isSale ? QStringLiteral("SalePage") : QStringLiteral("StockPage"));
    m_select->setObjectName(QStringLiteral("selectProduct"));
    // As wide as the page, whatever its label needs.
    m_select->setMinimumWidth(0);
    m_select->setMaximumWidth(QWIDGETSIZE_MAX);
    m_select->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_picker, 1);
    row->addWidget(m_table);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_select);
    layout->addLayout(row, 1);
    // Starts in the wide layout: picker shown, button hidden, table fixed at tableWidth.
    setSmallScreen(false);

    connect(m_picker, &SelectProduct::changed, this, &SellingPage::rebuild);
    connect(m_table, &SellBuyTable::changed, this, &SellingPage::rebuild);
    connect(m_select, &QPushButton::clicked, this, &SellingPage::openPickerDialog);
}

void SellingPage::setSmallScreen(bool small)
{
    m_small = small;
    m_select->setVisible(small);
    m_picker->setVisible(!small);
    // On a small window the table takes the whole width.
    m_table->setMinimumWidth(small ? 0 : tableWidth);
    m_table->setMaximumWidth(small ? QWIDGETSIZE_MAX : tableWidth);
    if (!small && m_shownOnce)
        m_picker->reloadProduct(); // the dialog may have changed the basket meanwhile
}

void SellingPage::selectedPageChanged(int index)
{
    m_table->selectedPageChanged(index);
}

void SellingPage::rebuild()
{
    m_table->reload();
    // A hidden picker is not reloaded here; setSmallScreen reloads it when the window becomes wide
    // again.
    if (!m_small)
        m_picker->reloadProduct();
}

void SellingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window, and reloads
    // nothing.
    if (event->spontaneous())
        return;
    // Products added or switched off elsewhere since: the tiles show the catalogue as it is.
    if (m_shownOnce && !m_small)
        m_picker->reloadProduct();
    m_shownOnce = true;
}

void SellingPage::openPickerDialog()
{
    // The callback given to the dialog rebuilds this page's table and tiles.
    selectProductDialog(
        this, m_till, [this] { rebuild(); }, m_isSale);
}

} // namespace Tillbook
